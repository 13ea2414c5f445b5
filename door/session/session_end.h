// The two ways a door run ends. Both run the shutdown (files, screen,
// caller's colour, port, PCBSTUFF.KBD) and then throw ProgramExit.
#pragma once

#include "door/door.h"

namespace korva::door {

// The setting that names the program to hand flagged files to.
constexpr const char* kFlagCommandVariable = "KORVA_FLAG_COMMAND";

[[noreturn]] void endSession(Door& door);
[[noreturn]] void abortSession(Door& door);
// Shows "Error: " + session.errorFileName + the reason of the last file
// error, then pauses 4 seconds. outText still holds the line afterwards.
void reportFileError(Door& door);

}  // namespace korva::door
