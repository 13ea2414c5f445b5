/*
 * Holds the caller's time as seconds since midnight and shifts its end back a day when the clock
 * reading wraps.
 */
#include "door/io/session_clock.h"

#include <limits>

#include "common/dates.h"
#include "common/text_ops.h"

namespace korva::door {

namespace {
constexpr int32_t kSecondsPerDay = 86400;
constexpr const char* kNoLimitText = "none";
}  // namespace

void SessionClock::start(int32_t minutes, bool unlimited) {
  unlimited_ = unlimited;
  update();
  start_ = now_;
  end_ = now_ + minutes * 60;
  if (!unlimited_) minutesLeft_ = intToText(minutes + 1);
}

void SessionClock::update() {
  now_ = secondsOfDay(clock_.now());
  // With 125 seconds left this gives 2 + 1, shown as 3.
  minutesLeft_ = unlimited_ ? kNoLimitText : intToText((end_ - now_) / 60 + 1);
}

int32_t SessionClock::secondsLeft() const {
  return unlimited_ ? std::numeric_limits<int32_t>::max() : end_ - now_;
}

bool SessionClock::rollOverMidnight() {
  if (now_ >= start_) return false;
  // With the start at 0 no later reading falls below it; an end of 87000 becomes 600.
  start_ = 0;
  end_ -= kSecondsPerDay;
  update();
  return true;
}

}  // namespace korva::door
