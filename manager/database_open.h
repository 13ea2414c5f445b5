// KORVA.DAT for the commands that change it.
#pragma once

#include "common/transfer_database.h"
#include "manager/run_end.h"
#include "platform/files.h"

namespace korva::manager {

struct ManagerRun;

// Opens KORVA.DAT read/write (or, for a command that only reads it, read-only)
// in compatibility sharing, through lockRetry when a door holds it. A missing
// file ends the run with "KORVA.DAT not found.   Create with KVDBM.", any
// other failure with "Error n : KORVA.DAT".
OrEnd<int> openDatabaseOrEnd(ManagerRun& m, platform::Access access = platform::kReadWrite);
// Ends the run as for a missing KORVA.DAT.
RunEnd exitDatabaseNotFound(ManagerRun& m);
// Reads the open database's header and tests its grouping
// (refuseDamagedDatabase). An empty file ends the run as a missing one, a
// refused version with "KORVA.DAT is from OLD BETA - Contact VESK.", a read
// error with "Error n : KORVA.DAT"; the handle is closed when the run ends.
OrEnd<DatabaseHeader> readCheckedHeader(ManagerRun& m, int handle);
// The same without the test of the grouping, for a command that makes it in
// its own pass over every record (GroupingCheck) before it writes anything,
// and refuses a fault with refuseGroupingFault.
OrEnd<DatabaseHeader> readHeaderForOwnCheck(ManagerRun& m, int handle);

}  // namespace korva::manager
