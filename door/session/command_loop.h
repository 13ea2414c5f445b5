// The command loop with menu, help, expert mode and program information.
#pragma once

#include "door/door.h"

namespace korva::door {

// Never returns: the run ends through endSession or abortSession.
[[noreturn]] void commandLoop(Door& door);
void showNotAvailable(Door& door);

}  // namespace korva::door
