#include "common/waits.h"

#include "common/dates.h"

namespace korva {
namespace {

constexpr int32_t kSecondsPerDay = 86400;
// The clock tells whole seconds; waking this often ends a pause within a
// tenth of a second of the clock reaching its end.
constexpr int kPauseStepMs = 100;

}  // namespace

void pauseSeconds(platform::Platform& platform, int seconds) {
  if (seconds < 1) return;
  const int32_t start = secondsOfDay(platform.clock.now());
  // A time of day that stands still (a frozen test clock) cannot hold the
  // program longer than a second beyond the pause.
  const int64_t latestMs = platform.clock.monotonicMs() + (seconds + 1) * 1000LL;
  for (;;) {
    if (platform.clock.monotonicMs() >= latestMs) return;
    // Counted modulo a day, so a pause that runs over midnight still ends.
    int32_t elapsed =
        (secondsOfDay(platform.clock.now()) - start + kSecondsPerDay) % kSecondsPerDay;
    if (elapsed >= seconds) return;
    platform.waiter.sleepMs(kPauseStepMs);
  }
}

void releaseTimeSlice(platform::Platform& platform, int ms) { platform.waiter.waitForInput(ms); }

}  // namespace korva
