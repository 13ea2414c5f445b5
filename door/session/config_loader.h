// The door's reading of KORVA.CNF: the suffix variant of its name, the
// version test and the derived values (see config_values.h).
#pragma once

#include "door/door.h"

namespace korva::door {

// Reads session.configPath (or its suffix variant when that file exists).
// A file that cannot be read is reported and ends the run; a file too old
// for the door shows the upgrade message for 6 seconds and ends the run.
void loadConfig(Door& door);

}  // namespace korva::door
