// KORVA.DAT for the commands that change it.
#pragma once

#include "common/transfer_database.h"
#include "platform/files.h"

namespace korva::manager {

struct Manager;

// Opens KORVA.DAT read/write (or, for a command that only reads it, read-only)
// in compatibility sharing, through lockRetry when a door holds it. A missing
// file ends the program with "KORVA.DAT not found.   Create with KVDBM.", any
// other failure with "Error n : KORVA.DAT".
int openDatabase(Manager& m, platform::Access access = platform::kReadWrite);
// Ends the program as for a missing KORVA.DAT.
[[noreturn]] void exitDatabaseNotFound(Manager& m);
// Reads the open database's header. An empty file ends the program as a
// missing one, a refused version with "KORVA.DAT is from OLD BETA - Contact
// VESK.", a read error with "Error n : KORVA.DAT".
DatabaseHeader readCheckedHeader(Manager& m, int handle);
// The same without the test of the grouping, for a command that makes it in
// its own pass over every record (GroupingCheck) before it writes anything,
// and refuses a fault with refuseGroupingFault.
DatabaseHeader readHeaderForOwnCheck(Manager& m, int handle);

}  // namespace korva::manager
