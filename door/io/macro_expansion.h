// The @-macros of the display files and their expansion in one line.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace korva::door {

// The 21 value macros, in the order they are replaced ("@MORE@" and "@CLS@"
// follow them).
constexpr std::array<std::string_view, 21> kValueMacros = {
    "@FILENAMEKV@", "@DWNTXTDATE@", "@UPLOADNAME@", "@UPLOADDATE@", "@NUMBERDOWN@", "@LASTDLDATE@",
    "@FIRSTDAT@",   "@LASTDATE@",   "@FILENAME@",   "@DLTIME@",     "@DLSIZE@",     "@TIMEDL@",
    "@BYTEDL@",     "@CONFNO@",     "@TIMEOK@",     "@DLPASS@",     "@BYTEOK@",     "@FLAGDL@",
    "@OLDATE@",     "@NWDATE@",     "@NUMBER@"};
using MacroValues = std::array<std::string, kValueMacros.size()>;

struct ExpandedLine {
  std::string text;
  // "@MORE@": the line pauses there; `text` is empty and `moreRest` holds
  // the whole line without that macro, to be shown after the pause.
  bool morePending = false;
  std::string moreRest;
  int screenClears = 0;  // one per "@CLS@" removed
};

// Replaces every macro of the line with its value. Each search goes on after
// the inserted value, so a value that holds a macro name is shown as it is.
// Expansion stops at the first "@MORE@"; what follows it waits for the pass
// over `moreRest`.
ExpandedLine expandMacroLine(const MacroValues& values, std::string line);

}  // namespace korva::door
