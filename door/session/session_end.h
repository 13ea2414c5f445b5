// The two ways a door run ends. Both run the shutdown (files, PCBSTUFF.KBD,
// screen, caller's colour, port, flag command, caller log) and then throw
// ProgramExit with the run's exit status.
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
// Shows "Error: " + session.errorFileName + the reason of the last file
// error, then pauses 4 seconds. outText still holds the line afterwards, and
// the line is one on standard error too.
void reportFileError(Door& door);
// The carrier is gone, or a signal asked the run to end (which a local
// session has to be asked about: it has no link to lose).
bool callerGone(Door& door);

}  // namespace korva::door
