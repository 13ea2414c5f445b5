// The codes the door acts on when it shows a display file (INFO, KVHLP,
// TOPDL, ...): "@X" with two characters after it, a colour; the value macros
// such as "@FILENAME@"; "@MORE@", a pause; "@CLS@", a clear screen.
#pragma once

#include <string_view>

namespace korva {

// Whether `text` begins with one of those codes.
bool startsDisplayCode(std::string_view text);

}  // namespace korva
