/*
 * Checks how long the program waits, on a simulated clock that moves on as the waiter sleeps, so
 * no real time passes. A pause is measured by the wall clock's seconds, with the monotonic counter
 * as a limit for when that clock stands still. Giving up a time slice, in contrast, ends early
 * when input arrives.
 */
#include "common/waits.h"

#include <gtest/gtest.h>

#include "common/dates.h"
#include "support/test_platform.h"

namespace korva {
namespace {

TEST(Waits, PauseEndsWhenTheClockHasPassedTheSeconds) {
  struct Case {
    int hour, minute, second, pause, startMs;
  };
  // The pause counts changes of the clock's second, not full seconds. Started at 12:00:00.900, a
  // pause of 6 may end at 12:00:06.000, after only 5100 ms.
  const Case cases[] = {
      {12, 0, 0, 6, 0},
      {12, 0, 0, 6, 900},  // the clock may be late in its second
      {23, 59, 58, 4, 0},  // across midnight
      {23, 59, 59, 1, 500},
  };
  for (const Case& c : cases) {
    test::TestPlatform t;
    t.clock.setTime(c.hour, c.minute, c.second);
    t.clock.advanceMs(c.startMs);
    auto p = t.platform();
    const int32_t start = secondsOfDay(t.clock.now());
    const int64_t startMs = t.clock.monotonicMs();
    pauseSeconds(p, c.pause);
    const int64_t waited = t.clock.monotonicMs() - startMs;
    // Adding a day before the remainder handles midnight: from 23:59:58 to 00:00:02 is 2 - 86398 +
    // 86400 = 4.
    EXPECT_EQ((secondsOfDay(t.clock.now()) - start + 86400) % 86400, c.pause) << c.pause;
    EXPECT_GT(waited, (c.pause - 1) * 1000);
    EXPECT_LE(waited, c.pause * 1000);
    EXPECT_EQ(t.waiter.waits, 0);  // keys do not cut it short
  }
}

// A key pressed during the pause neither shortens it nor is lost: it is still in the keyboard
// buffer afterwards.
TEST(Waits, PauseIgnoresKeysAndZero) {
  test::TestPlatform t;
  auto p = t.platform();
  t.waiter.at(500, [&] { t.keyboard.press('X'); });
  pauseSeconds(p, 0);
  EXPECT_EQ(t.waiter.sleeps, 0);
  pauseSeconds(p, 2);
  EXPECT_EQ(t.waiter.waitedMs, 2000);
  EXPECT_EQ(t.keyboard.keys.size(), 1u);
}

// Only the monotonic counter moves, as under a frozen test clock.
class FrozenWallClock : public platform::Clock {
 public:
  explicit FrozenWallClock(test::FakeClock& moving) : moving_(moving) {}
  platform::DateTime now() override { return {1994, 1, 1, 12, 0, 0}; }
  int64_t monotonicMs() override { return moving_.monotonicMs(); }

 private:
  test::FakeClock& moving_;
};

// With the wall clock frozen the seconds passed stay at 0, so only the monotonic counter can end
// the pause, one second later than asked: 5000 ms for 4 seconds.
TEST(Waits, AClockThatStandsStillCannotHoldThePause) {
  test::TestPlatform t;
  FrozenWallClock frozen(t.clock);
  platform::Platform p{t.files, frozen,    t.display, t.keyboard,
                       t.link,  t.printer, t.system,  t.waiter};
  pauseSeconds(p, 4);
  EXPECT_EQ(t.waiter.waitedMs, 5000);
}

TEST(Waits, ReleaseTimeSliceWaitsForInput) {
  test::TestPlatform t;
  auto p = t.platform();
  t.waiter.at(20, [&] { t.link.receive("A"); });
  releaseTimeSlice(p, 50);
  EXPECT_EQ(t.waiter.waitedMs, 20);
  EXPECT_TRUE(t.link.dataWaiting());
  // The byte from before is still unread, yet it does not cut this slice short: 20 + 50 = 70 ms in
  // all.
  releaseTimeSlice(p, 50);
  EXPECT_EQ(t.waiter.waitedMs, 70);
}

}  // namespace
}  // namespace korva
