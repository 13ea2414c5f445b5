// The exit statuses, and the door's one control-flow exception that carries
// one: the door's non-returning ends run their shutdown, then throw
// ProgramExit to unwind to main, which returns its status (kvdbm hands its
// end back as a value instead, manager/run_end.h). korva(1) and kvdbm(1) list
// the statuses; a host that ignores them loses nothing.
#pragma once

namespace korva {

enum ExitStatus : int {
  kExitDone = 0,        // the work was done, or the session ended as sessions end
  kExitFailed = 1,      // a file could not be read or written (a full disk too)
  kExitUsage = 2,       // the command line asks for nothing the program does
  kExitBusy = 3,        // the other program holds the database; try again later
  kExitRefused = 4,     // the database or a configuration file is of a kind refused
  kExitSafetyStop = 5,  // a purge stopped before writing, waiting for a confirmation
};

// A run ended by signal `n` exits with 128 + n, as a shell reports it.
constexpr int signalExitStatus(int signalNumber) { return 128 + signalNumber; }

struct ProgramExit {
  int status = kExitDone;
};

}  // namespace korva
