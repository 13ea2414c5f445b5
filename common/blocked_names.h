// BLOCK.DAT, the sysop's list of file-name patterns that the door does not
// profile or list and the top list leaves out: lines ending in CR LF or LF
// (common/text_lines.h), of which only the first 1400 bytes and 100 lines
// count, ending at the first empty line. A last line without a line end
// counts when the file ends there (a final Ctrl-Z dropped), not when the
// 1400 bytes cut it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace korva {

constexpr size_t kBlockFileLimit = 1400;

// The patterns of the file's text (at most its first kBlockFileLimit
// bytes: as many means the file may go on), upper-cased and trimmed of
// blanks and NULs.
std::vector<std::string> parseBlockPatterns(const std::string& text);

}  // namespace korva
