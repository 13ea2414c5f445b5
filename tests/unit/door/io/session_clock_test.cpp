/*
 * Checks the countdown of a session against a fake clock: the text for the minutes left, the
 * moment the time is up, the change of day and a session without a limit. Each test sets the fake
 * time before start(), which fixes the end, and calls update() after every later change of time.
 */
#include "door/io/session_clock.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/fake_clock.h"

namespace korva::door {
namespace {

void setSeconds(test::FakeClock& clock, int32_t seconds) {
  clock.setTime(seconds / 3600, seconds / 60 % 60, seconds % 60);
}

TEST(SessionClock, MinutesLeftRoundUp) {
  struct Case {
    int32_t secondsLeft;
    std::string text;
  };
  for (const Case& c : {Case{45, "1"}, Case{59, "1"}, Case{60, "2"}, Case{0, "1"}, Case{-61, "0"},
                        Case{3599, "60"}}) {
    test::FakeClock fake;
    SessionClock clock(fake);
    // Starts the hour so that it ends secondsLeft after noon: for 45 the start is 11:00:45 and the
    // end 12:00:45. The text is the whole minutes plus one, so 59 gives "1" and 60 gives "2".
    setSeconds(fake, 12 * 3600 + c.secondsLeft - 3600);
    clock.start(60);
    fake.setTime(12, 0, 0);
    clock.update();
    EXPECT_EQ(clock.minutesLeftText(), c.text) << c.secondsLeft;
    EXPECT_EQ(clock.timeUsedUp(), c.secondsLeft < 0) << c.secondsLeft;
  }
}

TEST(SessionClock, TimeRollsOverMidnightOnce) {
  test::FakeClock fake;
  SessionClock clock(fake);
  fake.setTime(23, 0, 0);
  clock.start(70);  // to 00:10
  fake.setTime(0, 5, 0);
  clock.update();
  EXPECT_TRUE(clock.rollOverMidnight());
  // 23:00 plus 70 minutes is 87000 seconds; less the 86400 of a day that leaves 600, and the 300
  // still to go read as "6".
  EXPECT_EQ(clock.endOfTime(), 600);
  EXPECT_EQ(clock.minutesLeftText(), "6");
  EXPECT_FALSE(clock.timeUsedUp());
  EXPECT_FALSE(clock.rollOverMidnight());
  fake.setTime(0, 10, 1);
  clock.update();
  EXPECT_FALSE(clock.rollOverMidnight());
  EXPECT_TRUE(clock.timeUsedUp());
}

TEST(SessionClock, WithoutALimitTheTimeIsNeverUp) {
  test::FakeClock fake;
  SessionClock clock(fake);
  fake.setTime(23, 0, 0);
  clock.start(0, true);
  EXPECT_EQ(clock.minutesLeftText(), "none");
  fake.setTime(23, 59, 59);
  clock.update();
  EXPECT_FALSE(clock.timeUsedUp());
  EXPECT_EQ(clock.secondsLeft(), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(clock.minutesLeftText(), "none");
  // 0 minutes with a limit are used up within the second.
  SessionClock limited(fake);
  fake.setTime(12, 0, 0);
  limited.start(0);
  fake.setTime(12, 0, 1);
  limited.update();
  EXPECT_TRUE(limited.timeUsedUp());
}

}  // namespace
}  // namespace korva::door
