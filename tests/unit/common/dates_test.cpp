/*
 * Checks the conversions between day numbers, calendar dates and texts, and the clock helpers. Day
 * 1 is January 1, 1980, and day 0 is the day before it. Tables pin the edges of each conversion,
 * and two loops check that converting there and back returns the same day.
 */
#include "common/dates.h"

#include <gtest/gtest.h>

namespace korva {
namespace {

TEST(Dates, DayToText) {
  struct Case {
    int32_t day;
    const char* text;
  };
  // Days from -29219 to 31368 have a text; one step beyond either end gives ten percent signs.
  const Case cases[] = {
      {0, "12-31-1979"},      {1, "01-01-1980"},     {60, "02-29-1980"},     {61, "03-01-1980"},
      {5115, "01-01-1994"},   {7306, "01-01-2000"},  {7366, "03-01-2000"},   {-29219, "01-01-1900"},
      {31368, "11-17-2065"},  {31369, "%%%%%%%%%%"}, {-29220, "%%%%%%%%%%"}, {-364, "01-01-1979"},
      {-32768, "%%%%%%%%%%"}, {16803, "01-01-2026"},
  };
  for (const Case& c : cases) EXPECT_EQ(dayToText(c.day), c.text) << c.day;
}

TEST(Dates, TextToDay) {
  struct Case {
    const char* text;
    int32_t day;
  };
  // Two-digit years from 80 on fall in the 1900s and lower ones in the 2000s. The four-digit years
  // 1926 and 1979 are also moved on a century, to 2026 and 2079, while 1899 is no day at all.
  const Case cases[] = {
      {"01/01/1994", 5115},
      {"01-01-94", 5115},
      {"010194", 5115},
      {"01.01.94", 5115},
      {"01011994", 5115},
      {"03-01-2000", 7366},
      {"03-01-00", 7366},
      {"12-31-79", dayNumber(2079, 12, 31)},
      {"01-01-80", 1},
      {"01-01-1926", 16803},
      {"01-01-1979", dayNumber(2079, 1, 1)},
      {"01-01-1980", 1},
      {"13-01-94", kNoDay},
      {"01-32-94", kNoDay},
      {"", kNoDay},
      {"01-01-1899", kNoDay},
      {"1-1-94", kNoDay},
      {"02-29-1996", dayNumber(1996, 2, 29)},
  };
  for (const Case& c : cases) EXPECT_EQ(textToDay(c.text), c.day) << c.text;
}

TEST(Dates, EveryShownDayReadsBack) {
  // Starts at 1 because earlier days do not read back: day -364 is shown as 01-01-1979, which is
  // read as 2079.
  for (int32_t day = 1; day <= 31368; ++day) {
    ASSERT_EQ(textToDay(dayToText(day)), day) << dayToText(day);
  }
}

TEST(Dates, CalendarDateIsTheInverseOfDayNumber) {
  // Covers the full range of a signed 16-bit day, the type the records use for their dates.
  for (int32_t day = -32768; day <= 32767; ++day) {
    const CalendarDate d = calendarDate(day);
    ASSERT_EQ(dayNumber(d.year, d.month, d.day), day) << day;
    ASSERT_GE(d.day, 1);
    ASSERT_LE(d.day, 31);
  }
}

TEST(Dates, DayToIsoText) {
  struct Case {
    int32_t day;
    const char* text;
  };
  // The ISO form goes past the limits of dayToText: 32767 and -32768 both get a real date here.
  const Case cases[] = {
      {1, "1980-01-01"},
      {60, "1980-02-29"},
      {61, "1980-03-01"},
      {0, "1979-12-31"},
      {7306, "2000-01-01"},
      {16803, "2026-01-01"},
      {32767, "2069-09-16"},
      // The calendar takes 1900 for a leap year, as dayNumber does.
      {-32768, "1890-04-14"},
  };
  for (const Case& c : cases) EXPECT_EQ(dayToIsoText(c.day), c.text) << c.day;
}

TEST(Dates, ClockTexts) {
  const platform::DateTime when{2026, 3, 7, 9, 5, 3};
  EXPECT_EQ(todayText(when), "03-07-2026");
  EXPECT_EQ(timeText(when), "09:05:03");
  EXPECT_EQ(secondsOfDay(when), 9 * 3600 + 5 * 60 + 3);
  EXPECT_EQ(timeToSeconds("23:59:59"), 86399);
  EXPECT_EQ(timeToSeconds("00:01:02"), 62);
}

}  // namespace
}  // namespace korva
