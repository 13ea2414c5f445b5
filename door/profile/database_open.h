// KORVA.DAT as the door opens it: read-only and denying nothing, so that
// doors read it beside each other, while the manager's compatibility open
// (86 as long as it works on the file) keeps them out.
#pragma once

#include "door/door.h"

namespace korva::door {

// Opens the program directory's KORVA.DAT. -1 when the manager holds it:
// the caller has been told so (tellDatabaseBusy). Any other failure is
// reported with the path and ends the run.
int openDatabaseFile(Door& door);

// "The database is being updated.  Try again in a few minutes." in red with
// the bell, after an empty line; the request is dropped and the menu waits
// for Enter.
void tellDatabaseBusy(Door& door);

}  // namespace korva::door
