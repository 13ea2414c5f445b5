// The sysop's text files shown to the caller, with colour codes and macros.
#pragma once

#include <string>

#include "door/door.h"

namespace korva::door {

void showTextFile(Door& door, const std::string& fileName);
// Replaces the profile macros of one line with door.profile's values.
std::string expandMacros(Door& door, const std::string& line);

}  // namespace korva::door
