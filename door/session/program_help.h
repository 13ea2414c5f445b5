// What `korva --help` and `korva --version` print on standard output. The
// DOS-style command line is unchanged beside them.
#pragma once

#include <string>

#include "platform/program_directory.h"

namespace korva::door {

// The help names the program directory a CONFIG-FILE without a directory
// would be looked for in: `directory`.
std::string helpText(const platform::ProgramDirectory& directory);
std::string versionText();

}  // namespace korva::door
