// The progress dots of a long scan as a value: one to four dots that grow
// and shrink again, one step a chunk, and when the steps gathered since the
// last send are due to go out. Time is an input: the caller of `due` and
// `sent` passes the monotonic clock.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korva::door {

class ProgressDots {
 public:
  enum class Step { kDot, kTakeBack };

  // The next step: four dots, then four taken back, and again.
  Step step();
  // The next step is the first dot again.
  void restart() { dotCount_ = eraseCount_ = 0; }

  // Whether the gathered steps (`gatheredBytes` of them for the caller) go
  // out now: every 50 ms, and before they take more than 4096 bytes.
  bool due(int64_t nowMs, size_t gatheredBytes) const;
  void sent(int64_t nowMs) { sentMs_ = nowMs; }

  // A step was drawn on the local screen without being shown yet.
  void markUndrawn() { undrawn_ = true; }
  bool undrawn() const { return undrawn_; }
  // True once after a step was left undrawn.
  bool takeUndrawn();

 private:
  int dotCount_ = 0;
  int eraseCount_ = 0;
  int64_t sentMs_ = 0;
  bool undrawn_ = false;
};

}  // namespace korva::door
