// What the door takes from KORVA.CNF's bytes: the record, its version test,
// and the values derived from it for this caller.
#pragma once

#include <string>

#include "door/session/session.h"

namespace korva::door {

// Fills session.config from the file's bytes. False when the file is too old
// for the door (format below 20 or no database type); nothing else is set then.
// Otherwise applies the extension override, the unknown-uploader text, the
// default prompts (each followed by one blank), the hidden-uploader
// conferences (not in utility mode), usesDatabase and usesTransferLog.
bool takeConfigValues(Session& s, const std::string& bytes);

// The suffix variant of a configuration path: the file name cut before its
// first "." with `suffix` appended ("KORVA.CNF" with "GER" is "KORVAGER").
std::string suffixVariant(const std::string& configPath, const std::string& suffix);

}  // namespace korva::door
