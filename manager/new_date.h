// The first-transfer-date field of /NEWDATE.
#pragma once

#include <cstdint>
#include <string>

#include "common/dates.h"  // shortDate: the field shows a day as "MM-DD-YY"

namespace korva::manager {

// The day number of an answer "MM-DD-YY" (digits, "-" third and sixth), or
// 0 when the answer is refused: the date must be a day of the calendar (not
// 02-30 nor 04-31) from 01-01-80 to the last day a day number can show.
int32_t acceptedFirstDate(const std::string& answer);

}  // namespace korva::manager
