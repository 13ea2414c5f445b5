// Bytes from the sysop's terminal to keys in the BIOS model: the ASCII code,
// or the negated scan code for keys without one (F1..F10 = -59..-68, Home
// -71, Up -72, PgUp -73, Left -75, Right -77, End -79, Down -80, PgDn -81,
// Insert -82, Delete -83, Alt-letter its letter's scan code, Alt-H -35;
// Ctrl-@ -3, so that no key reads as 0; Backspace's DEL 8).
//
// Escape sequences of the xterm, VT220, rxvt and Linux console kinds are
// understood, with modifiers ignored; ESC and a letter or digit is Alt with
// it. A sequence nobody knows is swallowed. An ESC that nothing follows
// within kEscTimeoutMs is the Esc key. No I/O: time is passed in.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace korva::platform {

class KeyDecoder {
 public:
  static constexpr int64_t kEscTimeoutMs = 100;

  // One byte that arrived at `nowMs`.
  void feed(uint8_t byte, int64_t nowMs);
  // The next complete key, 0 when none is.
  int next(int64_t nowMs);
  // Bytes of a sequence still waiting to be completed or timed out.
  bool pending() const { return !partial_.empty(); }
  // Keys decoded and not yet taken.
  size_t keysWaiting() const { return keys_.size(); }
  void reset();

 private:
  void decode(bool timedOut);
  // A complete sequence `partial_` names, 0 when it names none; `complete`
  // tells whether more bytes could still change that.
  int sequenceKey(bool& complete) const;

  std::string partial_;  // an unfinished escape sequence, from its ESC
  int64_t escAt_ = 0;
  std::deque<int> keys_;
};

}  // namespace korva::platform
