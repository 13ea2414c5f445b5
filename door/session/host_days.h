// The host's day numbers: days since 31 December 1899, every year divisible
// by 4 counted as a leap year (right from 1 March 1900 through 2099). A
// different scale from the transfer database's day numbers.
#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"

namespace korva::door {

// "MM-DD-YY" for a day number 0 to 65535.
std::string hostDayToText(uint16_t day);
// The host day number of the date in `now`.
int32_t todayAsHostDay(const platform::DateTime& now);

}  // namespace korva::door
