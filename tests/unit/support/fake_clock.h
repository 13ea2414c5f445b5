// A clock the test sets and advances; the monotonic counter moves with it.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>

#include "platform/clock.h"

namespace korva::test {

// Keeps wall time in milliseconds since 1970 beside a separate monotonic counter. Setting the date
// or time changes only the wall value, so a test can turn the wall clock back without disturbing
// elapsed time; advancing moves both. Dates are converted without a time zone, so results do not
// depend on the machine.
class FakeClock : public platform::Clock {
 public:
  FakeClock() { set({1994, 1, 1, 12, 0, 0}); }

  void set(const platform::DateTime& when) {
    using namespace std::chrono;
    const sys_days day = year_month_day{year{when.year}, month{static_cast<unsigned>(when.month)},
                                        std::chrono::day{static_cast<unsigned>(when.day)}};
    wallMs_ = (day.time_since_epoch().count() * 86400LL + when.hour * 3600LL + when.minute * 60LL +
               when.second) *
              1000;
  }
  // Keeps the current date, so an earlier hour means earlier the same day, and drops any
  // milliseconds.
  void setTime(int hour, int minute, int second) {
    platform::DateTime d = now();
    d.hour = hour;
    d.minute = minute;
    d.second = second;
    set(d);
  }
  void advanceMs(int64_t ms) {
    wallMs_ += ms;
    monotonicMs_ += ms;
  }
  void advanceSeconds(int64_t seconds) { advanceMs(seconds * 1000); }

  platform::DateTime now() override {
    using namespace std::chrono;
    const int64_t seconds = floorDiv(wallMs_, 1000);
    const int64_t days = floorDiv(seconds, 86400);
    const int64_t inDay = seconds - days * 86400;
    const year_month_day ymd{sys_days{std::chrono::days{days}}};
    return {static_cast<int>(ymd.year()),
            static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day())),
            static_cast<int>(inDay / 3600),
            static_cast<int>(inDay / 60 % 60),
            static_cast<int>(inDay % 60)};
  }
  int64_t monotonicMs() override { return monotonicMs_; }
  // The wall time as file times record it.
  std::time_t timeT() const { return static_cast<std::time_t>(floorDiv(wallMs_, 1000)); }

 private:
  // Rounds down for negative values too, given a positive b: -1 ms falls in second -1, where plain
  // division would give 0.
  static int64_t floorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

  int64_t wallMs_ = 0;
  int64_t monotonicMs_ = 1'000'000;
};

}  // namespace korva::test
