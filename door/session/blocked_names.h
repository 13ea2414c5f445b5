// BLOCK.DAT, the sysop's list of names that may not be profiled: CR LF
// lines, at most the first 1400 bytes and 100 lines, ending at the first
// empty line or at text with no CR after it.
#pragma once

#include <string>
#include <vector>

namespace korva::door {

constexpr size_t kBlockFileLimit = 1400;

// The names of the file's text, upper-cased and trimmed of blanks and NULs.
std::vector<std::string> parseBlockedNames(const std::string& text);

}  // namespace korva::door
