#include "common/blocked_names.h"

#include "common/text_lines.h"
#include "common/text_ops.h"

namespace korva {

std::vector<std::string> parseBlockPatterns(const std::string& text) {
  const std::string upper = upperCase(text.substr(0, kBlockFileLimit));
  std::vector<std::string> patterns;
  size_t pos = 0;
  std::string_view line;
  bool more = true;
  while (more && patterns.size() < 100) {
    if (!nextTextLine(upper, pos, line)) {
      // The file's last line without a line end (an editor that writes
      // none) is a pattern like the others, or the pattern meant to hide a
      // file would not. Text cut at the limit is not: it is half a line.
      if (text.size() >= kBlockFileLimit || pos >= upper.size()) break;
      line = std::string_view(upper).substr(pos);
      if (line.back() == '\x1A') line.remove_suffix(1);  // DOS's end-of-file mark
      more = false;
    }
    std::string pattern = trim(std::string(line));
    if (pattern.empty()) break;
    patterns.push_back(std::move(pattern));
  }
  return patterns;
}

}  // namespace korva
