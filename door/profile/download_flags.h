// Flagging profiled files for download through the host's keyboard stuffing.
#pragma once

#include <string>

namespace korva::door {

// Whether `name` is one of the names of a stuffText "FLAG name1 name2 ... "
// (the whole name must be equal).
bool isFlaggedInStuffText(const std::string& stuffText, const std::string& name);

}  // namespace korva::door
