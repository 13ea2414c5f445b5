#include "door/io/progress_dots.h"

namespace korva::door {

namespace {

constexpr int kMostDots = 4;
// Steps come far faster than anyone can watch; sending each would cost the
// link a write.
constexpr int64_t kDotStepMs = 50;
constexpr size_t kMostGatheredBytes = 4096;

}  // namespace

ProgressDots::Step ProgressDots::step() {
  ++dotCount_;
  if (dotCount_ <= kMostDots) return Step::kDot;
  if (++eraseCount_ == kMostDots) restart();
  return Step::kTakeBack;
}

bool ProgressDots::due(int64_t nowMs, size_t gatheredBytes) const {
  return gatheredBytes >= kMostGatheredBytes || nowMs - sentMs_ >= kDotStepMs;
}

bool ProgressDots::takeUndrawn() {
  const bool undrawn = undrawn_;
  undrawn_ = false;
  return undrawn;
}

}  // namespace korva::door
