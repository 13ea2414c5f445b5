// The @-macros of the display files and their expansion in one line.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "common/display_codes.h"
#include "door/io/display_line.h"

namespace korva::door {

using MacroValues = std::array<std::string, kValueMacros.size()>;

struct ExpandedLine {
  DisplayLine line;
  // "@MORE@": the line pauses there; `line` is empty and `moreRest` holds
  // the whole line without that macro, to be shown after the pause.
  bool morePending = false;
  DisplayLine moreRest;
  int screenClears = 0;  // one per "@CLS@" removed
};

// Replaces every macro of the file's own text with its value. A value is
// never searched: a name such as "@CLS@ NASTY" or "@FILENAME@ TWIN" shows as
// it is. Expansion stops at the first "@MORE@"; what follows it waits for
// the pass over `moreRest`.
ExpandedLine expandMacroLine(const MacroValues& values, DisplayLine line);

}  // namespace korva::door
