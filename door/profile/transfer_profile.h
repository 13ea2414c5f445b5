// The transfer profile of one file: the database record and the part of the
// transfer log the database does not hold yet, shown through the INFO (or
// INFOZ) template.
#pragma once

#include <string>

#include "door/profile/command_context.h"
#include "door/profile/profile_values.h"

namespace korva::door {

enum class ProfileEnd {
  kShown,        // the profile was shown
  kFailed,       // a file it needs failed (the caller has been told)
  kPromptAgain,  // back to the file-name prompt
};

// Profiles `name`, which the selection accepted and the disk checks found
// (their facts in `profile`); KORVA.DAT is open when the database is used,
// and closed on return. In PPE mode the run ends here.
ProfileEnd runProfile(CommandContext& door, ProfileValues& profile, const std::string& name);

}  // namespace korva::door
