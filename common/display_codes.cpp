#include "common/display_codes.h"

namespace korva {
namespace {

// The names between the two "@" of the macros a display file may hold.
constexpr std::string_view kMacroNames[] = {
    "FILENAMEKV", "DWNTXTDATE", "UPLOADNAME", "UPLOADDATE", "NUMBERDOWN", "LASTDLDATE",
    "FIRSTDAT",   "LASTDATE",   "FILENAME",   "DLTIME",     "DLSIZE",     "TIMEDL",
    "BYTEDL",     "CONFNO",     "TIMEOK",     "DLPASS",     "BYTEOK",     "FLAGDL",
    "OLDATE",     "NWDATE",     "NUMBER",     "MORE",       "CLS"};

}  // namespace

bool startsDisplayCode(std::string_view text) {
  if (text.size() < 2 || text[0] != '@') return false;
  if (text[1] == 'X') return true;
  const std::string_view rest = text.substr(1);
  for (std::string_view name : kMacroNames) {
    if (rest.size() > name.size() && rest.substr(0, name.size()) == name &&
        rest[name.size()] == '@') {
      return true;
    }
  }
  return false;
}

}  // namespace korva
