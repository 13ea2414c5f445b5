/*
 * Converts between day counts, calendar dates and text by plain arithmetic on a calendar where
 * every fourth year is leap. Text is parsed into month, day and year, which dayNumber turns into a
 * count; calendarDate undoes that count, and the day formatters build on it. Clock values are
 * formatted directly, without passing through day numbers. No state is kept between calls.
 */
#include "common/dates.h"

#include <cstdio>

#include "common/text_ops.h"

namespace korva {
namespace {

// Indexed by month number, so entry 0 is only padding; the values are for a common year, and users
// add the leap day themselves after February.
constexpr int kDaysBeforeMonth[13] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int32_t kFirstShownDay = -29219;  // 01-01-1900
constexpr int32_t kLastShownDay = 31368;    // 11-17-2065

// Every fourth year is a leap year; the dates in use never reach 1900's or
// 2100's exception.
bool isLeap(int year) { return year % 4 == 0; }

// C++ division truncates toward zero, so negatives are handled apart to round down: -1 gives -1,
// not 0.
int floorDiv4(int n) { return n >= 0 ? n / 4 : -((-n + 3) / 4); }

// Leap days in the years from 1980 up to (not including) `year`; negative
// for years before 1980.
int leapDaysBefore(int year) { return floorDiv4(year - 1) - floorDiv4(1979); }

// On failure `value` stays untouched, which timeToSeconds relies on.
bool twoDigits(const std::string& t, size_t at, int& value) {
  if (at + 2 > t.size()) return false;
  if (t[at] < '0' || t[at] > '9' || t[at + 1] < '0' || t[at + 1] > '9') return false;
  value = (t[at] - '0') * 10 + (t[at + 1] - '0');
  return true;
}

bool isSeparator(char c) { return c == '-' || c == '/' || c == '.'; }

}  // namespace

// A month outside 1..12 adds nothing and so counts like January; an excess day runs on, so
// 02-31-1980 gives 62, the same as 03-02-1980.
int32_t dayNumber(int year, int month, int day) {
  int32_t n = (year - 1980) * 365 + leapDaysBefore(year) + day;
  if (month >= 1 && month <= 12) n += kDaysBeforeMonth[month];
  if (isLeap(year) && month > 2) ++n;
  return n;
}

CalendarDate calendarDate(int32_t day) {
  // Four years of 1461 days from 1980 on, each starting with its leap year.
  constexpr int32_t kFourYears = 4 * 365 + 1;
  const int32_t sinceStart = day - 1;  // day 1 is 01-01-1980
  int32_t cycles = sinceStart / kFourYears;
  int32_t inCycle = sinceStart % kFourYears;
  // Days before 1980 leave a negative remainder. Day 0 gives -1, which becomes cycle -1 and offset
  // 1460, hence 12-31-1979.
  if (inCycle < 0) {
    --cycles;
    inCycle += kFourYears;
  }
  int yearInCycle = 0;
  int dayOfYear = inCycle;  // 0-based
  if (inCycle >= 366) {
    yearInCycle = 1 + (inCycle - 366) / 365;
    dayOfYear = (inCycle - 366) % 365;
  }
  CalendarDate date;
  date.year = 1980 + 4 * cycles + yearInCycle;
  // Month starts after February shift by one in a leap year: offset 59 is before March's 60, so it
  // is 02-29.
  const bool leap = yearInCycle == 0;
  int month = 12;
  while (month > 1 && kDaysBeforeMonth[month] + (leap && month > 2 ? 1 : 0) > dayOfYear) --month;
  date.month = month;
  date.day = dayOfYear - kDaysBeforeMonth[month] - (leap && month > 2 ? 1 : 0) + 1;
  return date;
}

std::string dayToText(int32_t day) {
  if (day < kFirstShownDay || day > kLastShownDay) return std::string(10, '%');
  const CalendarDate date = calendarDate(day);
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", date.month, date.day, date.year);
  return text;
}

std::string shortDate(int32_t day) {
  const std::string full = dayToText(day);
  // The ten "%" keep the full width, so these cuts stay in range and give eight "%".
  return full.substr(0, 6) + full.substr(8, 2);
}

std::string dayToIsoText(int32_t day) {
  const CalendarDate date = calendarDate(day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

int32_t textToDay(const std::string& text) {
  int month = 0, dayOfMonth = 0, year = 0;
  size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  if (!twoDigits(text, at, month)) return kNoDay;
  at += 2;
  if (at < text.size() && isSeparator(text[at])) ++at;
  if (!twoDigits(text, at, dayOfMonth)) return kNoDay;
  at += 2;
  if (at < text.size() && isSeparator(text[at])) ++at;
  int high = 0, low = 0;
  if (!twoDigits(text, at, high)) return kNoDay;
  // Two more digits decide for a four-digit year; otherwise `high` alone is the year.
  if (twoDigits(text, at + 2, low)) {
    year = high * 100 + low;
    // Hosts of the family write every year after 1999 as 19YY, and no
    // transfer is older than 1980.
    if (year >= 1900 && year < 1980) year += 100;
  } else {
    year = high >= 80 ? 1900 + high : 2000 + high;
  }
  if (month > 12 || dayOfMonth > 31 || year < 1900) return kNoDay;
  return dayNumber(year, month, dayOfMonth);
}

std::string todayText(const platform::DateTime& now) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", now.month % 100, now.day % 100,
                now.year % 10000);
  return text;
}

std::string timeText(const platform::DateTime& now) {
  return twoDigits(now.hour) + ":" + twoDigits(now.minute) + ":" + twoDigits(now.second);
}

int32_t secondsOfDay(const platform::DateTime& now) {
  return now.hour * 3600 + now.minute * 60 + now.second;
}

int32_t timeToSeconds(const std::string& t) {
  int hours = 0, minutes = 0, seconds = 0;
  // Results are ignored on purpose: an unreadable field counts as 0, so "12:xx:05" gives 43205.
  twoDigits(t, 0, hours);
  twoDigits(t, 3, minutes);
  twoDigits(t, 6, seconds);
  return hours * 3600 + minutes * 60 + seconds;
}

}  // namespace korva
