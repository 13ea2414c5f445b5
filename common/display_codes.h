// The codes the door acts on when it shows a display file (INFO, KVHLP,
// TOPDL, ...): "@X" with two characters after it, a colour; the value macros
// such as "@FILENAME@"; "@MORE@", a pause; "@CLS@", a clear screen.
#pragma once

#include <array>
#include <string_view>

namespace korva {

// The 21 value macros, in the order they are replaced: a name that holds
// another ("@FILENAMEKV@", "@FILENAME@") comes first.
constexpr std::array<std::string_view, 21> kValueMacros = {
    "@FILENAMEKV@", "@DWNTXTDATE@", "@UPLOADNAME@", "@UPLOADDATE@", "@NUMBERDOWN@", "@LASTDLDATE@",
    "@FIRSTDAT@",   "@LASTDATE@",   "@FILENAME@",   "@DLTIME@",     "@DLSIZE@",     "@TIMEDL@",
    "@BYTEDL@",     "@CONFNO@",     "@TIMEOK@",     "@DLPASS@",     "@BYTEOK@",     "@FLAGDL@",
    "@OLDATE@",     "@NWDATE@",     "@NUMBER@"};
constexpr std::string_view kMoreMacro = "@MORE@";
constexpr std::string_view kClearMacro = "@CLS@";

// Whether `text` begins with one of those codes.
bool startsDisplayCode(std::string_view text);

}  // namespace korva
