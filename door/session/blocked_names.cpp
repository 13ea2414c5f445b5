/*
 * Upper-cases the capped text once and walks it CR by CR, so a name that the cap cuts before its
 * CR is dropped.
 */
#include "door/session/blocked_names.h"

#include "common/text_ops.h"

namespace korva::door {

std::vector<std::string> parseBlockedNames(const std::string& text) {
  const std::string upper = upperCase(text.substr(0, kBlockFileLimit));
  std::vector<std::string> names;
  size_t start = 0;
  while (names.size() < 100) {
    const size_t cr = upper.find('\r', start);
    if (cr == std::string::npos) break;
    const std::string name = trim(upper.substr(start, cr - start));
    if (name.empty()) break;
    names.push_back(name);
    // Skips the CR and one byte more, taken as the LF.
    start = cr + 2;
    if (start > upper.size()) break;
  }
  return names;
}

}  // namespace korva::door
