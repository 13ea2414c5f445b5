// The values the display files' macros show: the current profile's texts.
#pragma once

#include <string>

#include "door/io/macro_expansion.h"
#include "door/profile/profile_values.h"

namespace korva::door {

// A template shown before any profile speaks of "file". In utility mode no
// download facts are taken: what a template shows of them is "n/a".
MacroValues macroValues(const ProfileValues& profile, const std::string& conferenceNumberText,
                        bool utilityMode);

}  // namespace korva::door
