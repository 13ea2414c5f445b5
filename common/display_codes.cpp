/*
 * Tests the start of a text against the known display codes.
 */
#include "common/display_codes.h"

namespace korva {

bool startsDisplayCode(std::string_view text) {
  if (text.size() < 2 || text[0] != '@') return false;
  if (text[1] == 'X') return true;
  // substr stops at the text's end, so a text shorter than the code never matches.
  const auto starts = [&](std::string_view code) { return text.substr(0, code.size()) == code; };
  for (std::string_view macro : kValueMacros) {
    if (starts(macro)) return true;
  }
  return starts(kMoreMacro) || starts(kClearMacro);
}

}  // namespace korva
