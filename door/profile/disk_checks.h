// Finds the requested file in the caller's download areas and decides
// whether the caller may profile it; works out what a download would cost.
#pragma once

#include <string>

#include "door/profile/command_context.h"
#include "door/profile/profile_values.h"

namespace korva::door {

// Checks the file `typed`: the download path list (and its path index
// files), where it is found in any case, the node's flagged list, the
// file-security list with levels, passwords and free keywords, then size,
// time and byte estimates and the archive inspection. True when accepted,
// with every download value of the profile set and the name as the
// download area holds it in `foundName`. A refusal has been shown and
// written to the caller log, naming the file as the disk holds it, or in
// capitals as typed when no area holds it; the values the checks took
// before it stay in the profile.
bool checkFileOnDisk(CommandContext& door, ProfileValues& profile, const std::string& typed);

}  // namespace korva::door
