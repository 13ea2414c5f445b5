// Finds the requested file in the caller's download areas and decides
// whether the caller may profile it; works out what a download would cost.
#pragma once

#include "door/door.h"

namespace korva::door {

// Checks door.profile.selectedFile: the download path list (and its path
// index files), the node's flagged list, the file-security list with levels,
// passwords and free keywords, then size, time and byte estimates and the
// archive inspection. True when accepted, with every download value of
// door.profile set. A refusal has been shown and written to the caller log.
bool checkFileOnDisk(Door& door);

}  // namespace korva::door
