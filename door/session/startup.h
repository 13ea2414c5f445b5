// Door start-up: command line, environment, run mode, host files,
// configuration, BLOCK.DAT, screen, link, transfer log and display files.
#pragma once

#include <string>

#include "door/door.h"

namespace korva::door {

// Runs the whole start-up and then the command loop or the direct profile.
// `commandTail` is the program's arguments joined by blanks.
void runDoor(Door& door, const std::string& commandTail);

}  // namespace korva::door
