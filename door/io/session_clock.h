// The session clock: seconds since midnight, the end of the caller's time
// and the minutes left, over one midnight.
#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"

namespace korva::door {

class SessionClock {
 public:
  explicit SessionClock(platform::Clock& clock) : clock_(clock) {}

  // The caller's time starts now and lasts `minutes`, or has no end.
  void start(int32_t minutes, bool unlimited = false);
  // Reads the time of day; the minutes left follow it.
  void update();
  // After update: when the clock reads less than the session's start,
  // midnight has passed, and the end of the caller's time moves back a day
  // so that he keeps the time left. True when it did; happens once.
  bool rollOverMidnight();

  int32_t now() const { return now_; }
  int32_t endOfTime() const { return end_; }
  bool unlimited() const { return unlimited_; }
  bool timeUsedUp() const { return !unlimited_ && now_ > end_; }
  // Seconds until the caller's time is up; the largest number without end.
  int32_t secondsLeft() const;
  // Minutes left, rounded up: "1" in the last minute, "0" after it;
  // "none" without a limit (the status line's four columns).
  const std::string& minutesLeftText() const { return minutesLeft_; }

 private:
  platform::Clock& clock_;
  int32_t now_ = 0;
  int32_t start_ = 0;
  int32_t end_ = 0;
  bool unlimited_ = false;
  std::string minutesLeft_;
};

}  // namespace korva::door
