#include "common/blocked_names.h"

#include "common/text_lines.h"
#include "common/text_ops.h"

namespace korva {

std::vector<std::string> parseBlockPatterns(const std::string& text) {
  const std::string upper = upperCase(text.substr(0, kBlockFileLimit));
  std::vector<std::string> patterns;
  size_t pos = 0;
  std::string_view line;
  while (patterns.size() < 100 && nextTextLine(upper, pos, line)) {
    std::string pattern = trim(std::string(line));
    if (pattern.empty()) break;
    patterns.push_back(std::move(pattern));
  }
  return patterns;
}

}  // namespace korva
