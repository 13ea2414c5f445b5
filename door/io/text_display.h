// The sysop's text files shown to the caller, with colour codes and macros.
#pragma once

#include <string>

#include "door/door.h"
#include "door/io/display_line.h"

namespace korva::door {

void showTextFile(Door& door, const std::string& fileName);
// Replaces the profile macros of one line with door.profile's values, which
// stay plain text; clears the screen for "@CLS@" and notes a "@MORE@".
DisplayLine expandMacros(Door& door, DisplayLine line);

}  // namespace korva::door
