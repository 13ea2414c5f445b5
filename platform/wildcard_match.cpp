/*
 * Matches a DOS pattern by splitting pattern and name at the last dot and comparing the two halves
 * independently, ignoring the case of ASCII letters.
 */
#include "platform/wildcard_match.h"

namespace korva::platform {
namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool partMatches(const std::string& pattern, const std::string& part) {
  size_t at = 0;
  for (char p : pattern) {
    // What follows a "*" in the same part is not looked at, so "*X" matches like "*".
    if (p == '*') return true;
    if (p == '?') {
      if (at < part.size()) ++at;
      continue;
    }
    if (at >= part.size() || upper(p) != upper(part[at])) return false;
    ++at;
  }
  return at == part.size();
}

void split(const std::string& s, std::string& base, std::string& ext) {
  // "A.B.C" becomes "A.B" and "C"; without a dot the extension is empty.
  size_t dot = s.rfind('.');
  if (dot == std::string::npos) {
    base = s;
    ext.clear();
  } else {
    base = s.substr(0, dot);
    ext = s.substr(dot + 1);
  }
}

}  // namespace

bool hasWildcards(const std::string& pattern) {
  return pattern.find_first_of("*?") != std::string::npos;
}

bool dosNameMatches(const std::string& pattern, const std::string& name) {
  if (name == "." || name == "..") return false;
  std::string patternBase, patternExt, nameBase, nameExt;
  split(pattern, patternBase, patternExt);
  split(name, nameBase, nameExt);
  return partMatches(patternBase, nameBase) && partMatches(patternExt, nameExt);
}

}  // namespace korva::platform
