// The values the display files' macros show: the current profile's texts.
#pragma once

#include <string>

#include "door/io/macro_expansion.h"
#include "door/profile/profile_values.h"

namespace korva::door {

// The one place a profile's facts become the texts a template shows, each
// padded as the template's columns expect ("Yes     "). A template shown
// before any profile speaks of "file", and shows nothing of the download
// facts; in utility mode none are taken: what it shows of them is "n/a".
MacroValues macroValues(const ProfileValues& profile, const std::string& conferenceNumberText,
                        bool utilityMode);

}  // namespace korva::door
