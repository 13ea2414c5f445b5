#include "common/blocked_names.h"

#include "common/text_ops.h"

namespace korva {

std::vector<std::string> parseBlockPatterns(const std::string& text) {
  const std::string upper = upperCase(text.substr(0, kBlockFileLimit));
  std::vector<std::string> patterns;
  size_t start = 0;
  while (patterns.size() < 100) {
    const size_t cr = upper.find('\r', start);
    if (cr == std::string::npos) break;
    std::string pattern = trim(upper.substr(start, cr - start));
    if (pattern.empty()) break;
    patterns.push_back(std::move(pattern));
    start = cr + 2;
  }
  return patterns;
}

}  // namespace korva
