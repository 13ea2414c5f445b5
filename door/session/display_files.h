// The display files a caller sees: the profile template INFO, the help file
// KVHLP and the menu KVMNU in the program directory, each taken in its
// security-level variant (KVHLP20) and then its language variant (the drop
// file's name suffix) when such a file exists.
#pragma once

#include <functional>
#include <string>

#include "door/session/session.h"

namespace korva::door {

using FileExistsFn = std::function<bool(const std::string&)>;

// Sets infoFile, helpFile, menuFile and menuFileExists.
void resolveDisplayFiles(Session& s, const FileExistsFn& exists);

}  // namespace korva::door
