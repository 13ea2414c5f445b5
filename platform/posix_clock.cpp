/*
 * Each call reads a system clock afresh; nothing is kept.
 */
#include "platform/posix_clock.h"

#include <ctime>

namespace korva::platform {

DateTime PosixClock::now() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&t, &local);
  // tm counts years from 1900 and months from 0.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

int64_t PosixClock::monotonicMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  // The fraction is cut, not rounded: 1,999,999 ns add 1 ms.
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

}  // namespace korva::platform
