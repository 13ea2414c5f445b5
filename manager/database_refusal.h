// The manager's refusal of a KORVA.DAT whose classEnd does not describe its
// records (another program wrote it, or the disk damaged it): nothing is
// written from such a database, the backup included, since a rewrite would
// store a second record of every file a lookup misses.
#pragma once

#include "common/transfer_database.h"
#include "manager/run_end.h"

namespace korva::manager {

struct ManagerRun;

inline constexpr const char* kDamagedDatabase = "KORVA.DAT is damaged - see kvdbm /CHECK";

// Threads for the test of a whole database (findGroupingFault): the
// processors the run may use, 8 at most.
int groupingCheckWorkers(ManagerRun& m);

// Ends the run with kDamagedDatabase (status kExitRefused) when the
// grouping of the open database fails the test of findGroupingFault, and
// with "Error n : KORVA.DAT" when the file cannot be read for it. The handle
// is closed when the program ends.
Ending refuseDamagedDatabase(ManagerRun& m, int handle, const DatabaseHeader& header);

// Ends the run with kDamagedDatabase (status kExitRefused), closing the
// handle: for a command whose own pass found the fault.
RunEnd refuseGroupingFault(ManagerRun& m, int handle);

// The same before the command opens KORVA.DAT (the backup is made first):
// reads the file through a handle of its own that denies nothing, so doors
// reading the database are no hindrance. A file that cannot be opened, or
// whose version is refused, is left to the command's own open and messages.
Ending refuseDamagedDatabaseFile(ManagerRun& m);

}  // namespace korva::manager
