#include "common/file_spec_match.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "common/file_name_case.h"

namespace korva {
namespace {

constexpr size_t kBaseLength = 8;
constexpr size_t kExtensionLength = 3;
using Expanded = std::array<char, kBaseLength + 1 + kExtensionLength>;

// Copies one part (base or extension) of `text` from `pos` into `out`,
// stopping at ".", the end or a NUL; a pattern's "*" fills the rest of the
// part. The first unused position gets a NUL and the others blanks, so a
// "?" can tell a short part from a longer one.
size_t copyPart(std::string_view text, size_t pos, char* out, size_t width, bool wildcards) {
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

Expanded expand(std::string_view text, bool wildcards) {
  Expanded out{};
  size_t pos = copyPart(text, 0, out.data(), kBaseLength, wildcards);
  out[kBaseLength] = '.';
  // A trailing "." gives no extension, like a name without one.
  bool hasExtension = pos + 1 < text.size() && text[pos] == '.';
  if (hasExtension) {
    copyPart(text, pos + 1, out.data() + kBaseLength + 1, kExtensionLength, wildcards);
  } else {
    copyPart(std::string_view(), 0, out.data() + kBaseLength + 1, kExtensionLength, wildcards);
  }
  return out;
}

bool dosMatch(std::string_view pattern, std::string_view name) {
  Expanded p = expand(pattern, true);
  Expanded n = expand(name, false);
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] == '*') continue;
    if (p[i] == '?') {
      if (n[i] == '\0') return false;
      continue;
    }
    if (foldNameByte(p[i]) != foldNameByte(n[i])) return false;
  }
  return true;
}

// At most one dot, with at most 8 characters before it and 3 after.
bool isShortForm(std::string_view text) {
  const size_t dot = text.find('.');
  if (dot == std::string_view::npos) return text.size() <= kBaseLength;
  return dot <= kBaseLength && text.size() - dot - 1 <= kExtensionLength &&
         text.find('.', dot + 1) == std::string_view::npos;
}

// The whole text against the whole pattern: "*" any run, "?" one byte.
// After a mismatch only the last "*" needs to take one byte more: what an
// earlier one would take, the last one can take as well.
bool wholeMatch(std::string_view pattern, std::string_view text) {
  size_t p = 0, t = 0;
  size_t star = std::string_view::npos, starText = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      starText = t;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || foldNameByte(pattern[p]) == foldNameByte(text[t]))) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++starText;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::string_view withoutTrailingDot(std::string_view text) {
  if (!text.empty() && text.back() == '.') text.remove_suffix(1);
  return text;
}

bool longMatch(std::string_view pattern, std::string_view name) {
  name = withoutTrailingDot(name);
  pattern = withoutTrailingDot(pattern);
  const size_t dot = pattern.rfind('.');
  if (dot == std::string_view::npos) {
    return name.find('.') == std::string_view::npos && wholeMatch(pattern, name);
  }
  if (wholeMatch(pattern, name)) return true;
  return wholeMatch(pattern.substr(dot + 1), "") && wholeMatch(pattern.substr(0, dot), name);
}

std::string_view beforeNul(const std::string& text) {
  return std::string_view(text).substr(0, text.find('\0'));
}

}  // namespace

bool matchFileSpec(const std::string& pattern, const std::string& name) {
  if (pattern.empty() || name.empty()) return false;
  const std::string_view p = beforeNul(pattern), n = beforeNul(name);
  if (isShortForm(p) && isShortForm(n)) return dosMatch(p, n);
  return longMatch(p, n);
}

}  // namespace korva
