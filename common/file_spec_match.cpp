#include "common/file_spec_match.h"

#include <array>

namespace korva {
namespace {

constexpr size_t kBaseLength = 8;
constexpr size_t kExtensionLength = 3;
using Expanded = std::array<char, kBaseLength + 1 + kExtensionLength>;

// Copies one part (base or extension) of `text` from `pos` into `out`,
// stopping at ".", the end or a NUL; a pattern's "*" fills the rest of the
// part. The first unused position gets a NUL and the others blanks, so a
// "?" can tell a short part from a longer one.
size_t copyPart(const std::string& text, size_t pos, char* out, size_t width, bool wildcards) {
  size_t used = 0;
  while (used < width && pos < text.size() && text[pos] != '.' && text[pos] != '\0') {
    if (wildcards && text[pos] == '*') {
      while (used < width) out[used++] = '*';
      break;
    }
    out[used++] = text[pos++];
  }
  for (size_t i = used; i < width; ++i) out[i] = i == used ? '\0' : ' ';
  // Whatever of the part did not fit (or followed a "*") is passed over.
  while (pos < text.size() && text[pos] != '.' && text[pos] != '\0') ++pos;
  return pos;
}

Expanded expand(const std::string& text, bool wildcards) {
  Expanded out{};
  size_t pos = copyPart(text, 0, out.data(), kBaseLength, wildcards);
  out[kBaseLength] = '.';
  // A trailing "." gives no extension, like a name without one.
  bool hasExtension = pos + 1 < text.size() && text[pos] == '.';
  if (hasExtension) {
    copyPart(text, pos + 1, out.data() + kBaseLength + 1, kExtensionLength, wildcards);
  } else {
    copyPart(std::string(), 0, out.data() + kBaseLength + 1, kExtensionLength, wildcards);
  }
  return out;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool matchFileSpec(const std::string& pattern, const std::string& name) {
  if (pattern.empty() || name.empty()) return false;
  Expanded p = expand(pattern, true);
  Expanded n = expand(name, false);
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] == '*') continue;
    if (p[i] == '?') {
      if (n[i] == '\0') return false;
      continue;
    }
    if (upper(p[i]) != upper(n[i])) return false;
  }
  return true;
}

}  // namespace korva
