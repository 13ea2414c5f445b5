// The check run at the end of every printLine: the stop and pause keys of
// non-stop mode, and the "More?" prompt after a page of counted lines.
#pragma once

#include "door/door.h"

namespace korva::door {

void checkPaging(Door& door);

}  // namespace korva::door
