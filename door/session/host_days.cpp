/*
 * Converts between dates and the host's day numbers by counting in hundredths of a day, a year
 * being 36525 of them.
 */
#include "door/session/host_days.h"

#include "common/text_ops.h"

namespace korva::door {
namespace {

constexpr int32_t kCommonDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int32_t kLeapDaysBefore[12] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};

}  // namespace

std::string hostDayToText(uint16_t day) {
  const int32_t d = day;
  const int32_t year = d * 100 / 36525;
  int32_t rest = d - 36525 * year / 100;
  const bool leap = 36525 * year % 100 == 0;
  // A leap year's 1 January leaves 0 here: day 36525 gives year 100 and rest 0, raised to 1.
  if (leap) ++rest;
  const int32_t* daysBefore = leap ? kLeapDaysBefore : kCommonDaysBefore;
  // Day 0 (no date) leaves rest at 0, below every month: it shows as month 1.
  int month = 1;
  for (int m = 12; m >= 1; --m) {
    if (daysBefore[m - 1] < rest) {
      month = m;
      break;
    }
  }
  return shortDateText(month, rest - daysBefore[month - 1], year);
}

int32_t todayAsHostDay(const platform::DateTime& now) {
  int32_t t = now.year * 36525;
  // January and February come before the leap day, so their count drops by one: 29 February 2000
  // gives 36524 + 31 + 29 = 36584.
  if (t % 100 == 0 && now.month <= 2) --t;
  t = (t - 69397500) / 100;
  return t + kCommonDaysBefore[(now.month - 1) % 12] + now.day;
}

}  // namespace korva::door
