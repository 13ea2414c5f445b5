// The transfer profile of one file: the database record and the part of the
// transfer log the database does not hold yet, shown through the INFO (or
// INFOZ) template.
#pragma once

#include "door/door.h"

namespace korva::door {

enum class ProfileEnd { kCommandLoop, kPromptAgain };

// Profiles door.profile.selectedFile, which the selection accepted and the
// disk checks found; session.databaseHandle is open when the database is
// used, and closed on return. kPromptAgain sends the caller back to the
// file-name prompt. In PPE mode the run ends here.
ProfileEnd runProfile(Door& door);

// Closes KORVA.DAT when a request holds it open.
void closeDatabase(Door& door);

}  // namespace korva::door
