// The two ways a door run ends. Both run the shutdown (files, PCBSTUFF.KBD,
// screen, caller's colour, port, flag command, caller log) and then throw
// ProgramExit with the run's exit status. Door's SessionEnds are these.
#pragma once

#include "common/program_exit.h"
#include "door/door.h"

namespace korva::door {

// The setting that names the program to hand flagged files to.
constexpr const char* kFlagCommandVariable = "KORVA_FLAG_COMMAND";

[[noreturn]] void endSession(Door& door);
// `status` tells why (kExitFailed after a file error, kExitRefused for a
// configuration too old); a run that a signal other than the caller's
// hang-up ends exits with 128 + its number instead of kExitDone.
[[noreturn]] void abortSession(Door& door, int status = kExitDone);

}  // namespace korva::door
