// The manager's commands; start-up runs exactly one of them after its memory
// test. Each ends the program through commonExit.
#pragma once

namespace korva::manager {

struct Manager;

void runUpdate(Manager& m);   // /UPDATE: create or update KORVA.DAT from the transfer log
void runPurge(Manager& m);    // /PURGE: drop records of files no longer on the board
void runTop(Manager& m);      // /TOP: write TOPDL from TOPTMP
void runNewDate(Manager& m);  // /NEWDATE: edit the first transfer date

}  // namespace korva::manager
