// Day numbers (day 1 = 01-01-1980, 0 = 12-31-1979), dates and times of day.
#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"

namespace korva {

constexpr int16_t kNoDay = -32768;

// "MM-DD-YYYY" for -29219..31368, else ten "%".
std::string dayToText(int32_t day);
// "MM-DD-YY": dayToText with the year's last two digits; eight "%" where
// dayToText gives "%".
std::string shortDate(int32_t day);
// "YYYY-MM-DD" for any day number a 16-bit field holds (-32768..32767, the
// years 1890 to 2069).
std::string dayToIsoText(int32_t day);

struct CalendarDate {
  int year = 1980;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
};
// The date of a day number, in the calendar dayNumber counts in: the
// inverse of dayNumber for every day number.
CalendarDate calendarDate(int32_t day);
// Month, day and year as two digits each, or with a four-digit year; "-",
// "/" or "." may precede day and year. Two-digit years 80-99 are 19YY and
// 00-79 20YY; four-digit years 1900-1979 are 2000-2079 (hosts write 2026 as
// 1926). -32768 for empty text, month > 12, day > 31 or a year before 1900,
// and for a text whose fields are not digits. Leading blanks and anything
// after the year are ignored.
int32_t textToDay(const std::string& text);
// Day number of a calendar date (no range checks).
int32_t dayNumber(int year, int month, int day);
std::string todayText(const platform::DateTime& now);
std::string timeText(const platform::DateTime& now);
int32_t secondsOfDay(const platform::DateTime& now);
// HH:MM:SS to seconds since midnight; the colons are skipped.
int32_t timeToSeconds(const std::string& t);

}  // namespace korva
