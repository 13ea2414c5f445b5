// Wall-clock date and time, and a monotonic millisecond counter for waits.
#pragma once

#include <cstdint>

namespace korva::platform {

struct DateTime {
  int year = 1980;  // four digits
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime now() = 0;
  // Milliseconds from an arbitrary start; never goes backwards.
  virtual int64_t monotonicMs() = 0;
};

}  // namespace korva::platform
