// The manager's commands; start-up runs exactly one of them after its memory
// test. Each ends the run through commonExit and returns its end.
#pragma once

#include "manager/run_end.h"

namespace korva::manager {

struct ManagerRun;

RunEnd runUpdate(ManagerRun& m);   // /UPDATE: create or update KORVA.DAT from the transfer log
RunEnd runPurge(ManagerRun& m);    // /PURGE: drop records of files no longer on the board
RunEnd runTop(ManagerRun& m);      // /TOP: write TOPDL from TOPTMP
RunEnd runNewDate(ManagerRun& m);  // /NEWDATE: edit the first transfer date

}  // namespace korva::manager
