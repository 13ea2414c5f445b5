// The host's session files: PCBOARD.SYS, the host's main configuration file
// (PCBOARD.DAT in the node directory, else the PCBDAT path), the caller's
// conference record and USERS.SYS, read into Session at start-up.
#pragma once

#include "door/door.h"

namespace korva::door {

// Reads the four files in that order. A file that cannot be opened (or a
// PCBOARD.SYS, host configuration or USERS.SYS header that cannot be read)
// is reported with its path and ends the run through abortSession. Once the
// drop file is read, the terminal takes the caller it describes.
// USERS.SYS is opened read-only: the door never changes the host's users.
void readHostSession(Door& door);

}  // namespace korva::door
