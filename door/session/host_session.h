// The host's session files: PCBOARD.SYS, the host configuration, the
// conference file and USERS.SYS.
#pragma once

#include "door/door.h"

namespace korva::door {

// Writes session.hostSessionImage back over PCBOARD.SYS (not in utility
// mode); a failed open is not reported.
void writeHostSessionFile(Door& door);

}  // namespace korva::door
