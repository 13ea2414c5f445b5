/*
 * Keeps the caller's time as seconds since midnight. update must run before rollOverMidnight,
 * which compares the latest reading with the session's start.
 */
#include "door/io/session_clock.h"

#include "common/dates.h"
#include "common/text_ops.h"

namespace korva::door {

namespace {
constexpr int32_t kSecondsPerDay = 86400;
}

void SessionClock::start(int32_t minutes) {
  update();
  start_ = now_;
  end_ = now_ + minutes * 60;
  minutesLeft_ = intToText(minutes + 1);
}

void SessionClock::update() {
  now_ = secondsOfDay(clock_.now());
  minutesLeft_ = intToText((end_ - now_) / 60 + 1);
}

bool SessionClock::rollOverMidnight() {
  if (now_ >= start_) return false;
  start_ = 0;
  // Started at 23:30 (84600) for 60 minutes, the end is 88200, past any clock reading; less a day
  // it is 1800, 00:30.
  end_ -= kSecondsPerDay;
  update();
  return true;
}

}  // namespace korva::door
