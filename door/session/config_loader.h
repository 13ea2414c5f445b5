// The door's reading of KORVA.CNF: the language variant of its name, the
// version test and the derived values (config_values.h).
#pragma once

#include <string>

#include "door/session/session_values.h"
#include "door/session/startup_context.h"

namespace korva::door {

// values.configPath becomes its variant for the drop file's name suffix
// when that file exists.
void chooseConfigVariant(StartupContext& start, SessionValues& values);

// Reads values.configPath into values.config. A file that cannot be read is
// reported and ends the run; a file too old for the door shows the upgrade
// message for 6 seconds and ends the run.
void loadConfig(StartupContext& start, SessionValues& values);

// The host configuration path KORVA.CNF at `configPath` names; "" when the
// file cannot be read (loadConfig reports that later).
std::string hostConfigPathIn(FileServices& files, const std::string& configPath);

}  // namespace korva::door
