#include "platform/key_decoder.h"

#include <cstdlib>

namespace korva::platform {
namespace {

constexpr int kEsc = 27;

// BIOS scan codes of the letters, for Alt-letter.
constexpr int kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

int altKey(uint8_t c) {
  if (c >= 'a' && c <= 'z') return -kLetterScan[c - 'a'];
  if (c >= 'A' && c <= 'Z') return -kLetterScan[c - 'A'];
  if (c >= '1' && c <= '9') return -(120 + c - '1');  // Alt-1..Alt-9
  if (c == '0') return -129;
  return 0;
}

// The key of a final letter after "ESC [" or "ESC O".
int letterKey(char c) {
  switch (c) {
    case 'A': return -72;
    case 'B': return -80;
    case 'C': return -77;
    case 'D': return -75;
    case 'H': return -71;
    case 'F': return -79;
    case 'P': return -59;
    case 'Q': return -60;
    case 'R': return -61;
    case 'S': return -62;
    default: return 0;
  }
}

// The key of "ESC [ n ~".
int tildeKey(int n) {
  switch (n) {
    case 1: case 7: return -71;   // Home
    case 2: return -82;           // Insert
    case 3: return -83;           // Delete
    case 4: case 8: return -79;   // End
    case 5: return -73;           // PgUp
    case 6: return -81;           // PgDn
    case 11: return -59;
    case 12: return -60;
    case 13: return -61;
    case 14: return -62;
    case 15: return -63;
    case 17: return -64;
    case 18: return -65;
    case 19: return -66;
    case 20: return -67;
    case 21: return -68;
    default: return 0;
  }
}

}  // namespace

void KeyDecoder::reset() {
  partial_.clear();
  keys_.clear();
}

void KeyDecoder::feed(uint8_t byte, int64_t nowMs) {
  if (partial_.empty()) {
    if (byte == kEsc) {
      partial_ = "\x1b";
      escAt_ = nowMs;
    } else {
      keys_.push_back(byte == 127 ? 8 : byte);  // the Backspace key sends DEL
    }
    return;
  }
  if (nowMs - escAt_ >= kEscTimeoutMs) {
    decode(true);  // the ESC stood alone; this byte starts afresh
    feed(byte, nowMs);
    return;
  }
  partial_ += static_cast<char>(byte);
  decode(false);
}

int KeyDecoder::next(int64_t nowMs) {
  if (!partial_.empty() && nowMs - escAt_ >= kEscTimeoutMs) decode(true);
  if (keys_.empty()) return 0;
  int key = keys_.front();
  keys_.pop_front();
  return key;
}

int KeyDecoder::sequenceKey(bool& complete) const {
  complete = false;
  const std::string& s = partial_;
  if (s.size() < 2) return 0;
  const char second = s[1];
  if (second != '[' && second != 'O') {
    complete = true;
    return altKey(static_cast<uint8_t>(second));
  }
  if (s.size() < 3) return 0;
  if (second == 'O') {
    complete = true;
    return letterKey(s[2]);
  }
  // "ESC [ [ A".."ESC [ [ E": the Linux console's F1 to F5.
  if (s[2] == '[') {
    if (s.size() < 4) return 0;
    complete = true;
    return s[3] >= 'A' && s[3] <= 'E' ? -59 - (s[3] - 'A') : 0;
  }
  // CSI: parameters and intermediates, then a final byte 0x40..0x7E.
  const char last = s.back();
  if (last < 0x40 || last > 0x7E) return 0;
  complete = true;
  if (last == '~') return tildeKey(std::atoi(s.c_str() + 2));
  return letterKey(last);
}

void KeyDecoder::decode(bool timedOut) {
  bool complete = false;
  int key = sequenceKey(complete);
  if (complete) {
    if (key != 0) {
      keys_.push_back(key);
    } else if (partial_.size() == 2 && partial_[1] != '[' && partial_[1] != 'O') {
      // ESC then an ordinary key: Esc, and the key again from the start.
      const uint8_t second = static_cast<uint8_t>(partial_[1]);
      partial_.clear();
      keys_.push_back(kEsc);
      feed(second, escAt_);
      return;
    }
    partial_.clear();
    return;
  }
  if (timedOut) {
    // ESC O and ESC [ with nothing after them were Alt with the key.
    if (partial_.size() == 2 && altKey(static_cast<uint8_t>(partial_[1])) != 0) {
      keys_.push_back(altKey(static_cast<uint8_t>(partial_[1])));
      partial_.clear();
      return;
    }
    // An ESC the terminal sent alone, or a sequence cut short: the bytes as
    // they came.
    keys_.push_back(kEsc);
    for (size_t i = 1; i < partial_.size(); ++i) keys_.push_back(static_cast<uint8_t>(partial_[i]));
    partial_.clear();
  } else if (partial_.size() > 16) {
    partial_.clear();  // no sequence is that long
  }
}

}  // namespace korva::platform
