// What the environment says about the sysop's terminal.
#pragma once

#include "platform/dos_path_map.h"

namespace korva::platform {

// LC_ALL, else LC_CTYPE, else LANG names a UTF-8 character set; with none
// of them set, the terminal is taken to be UTF-8 as well. A locale that names
// another character set ("C", "en_US.ISO-8859-1") gives CP437 bytes.
bool localeIsUtf8(const EnvLookup& getEnv);
// 1 (monochrome) for a dumb terminal or one told not to use colour
// (NO_COLOR), else 7 (VGA on a colour display).
int adapterClassFor(const EnvLookup& getEnv);

}  // namespace korva::platform
