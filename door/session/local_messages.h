// Start-up's messages. Until the caller's link is open they go to the local
// screen only, and without the caller's time checks of printLine.
#pragma once

#include <string>

#include "door/door.h"

namespace korva::door {

void clearLocalScreen(Door& door);
// One line on the local screen; `mode` 1 leaves the cursor after the text.
void showLocalLine(Door& door, const std::string& text, int mode = 0);

}  // namespace korva::door
