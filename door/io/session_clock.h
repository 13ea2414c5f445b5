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

  // The caller's time starts now and lasts `minutes`.
  void start(int32_t minutes);
  // Reads the time of day; the minutes left follow it.
  void update();
  // After update: when the clock reads less than the session's start,
  // midnight has passed, and the end of the caller's time moves back a day
  // so that he keeps the time left. True when it did; happens once.
  bool rollOverMidnight();

  int32_t now() const { return now_; }
  int32_t endOfTime() const { return end_; }
  bool timeUsedUp() const { return now_ > end_; }
  // Minutes left, rounded up: "1" in the last minute, "0" after it.
  const std::string& minutesLeftText() const { return minutesLeft_; }

 private:
  platform::Clock& clock_;
  int32_t now_ = 0;
  int32_t start_ = 0;
  int32_t end_ = 0;
  std::string minutesLeft_;
};

}  // namespace korva::door
