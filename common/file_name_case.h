// When two file names are one name: equal under ASCII case folding, the
// way both programs compare names from the log, KORVA.DAT, BLOCK.DAT, the
// host's lists and a caller's answer. Bytes from 128 up compare as they are:
// what they mean depends on the code page, and no locale decides here.
#pragma once

#include <string>
#include <string_view>

namespace korva {

inline char foldedNameByte(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string foldedName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = foldedNameByte(c);
  return folded;
}

inline bool sameFileName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (foldedNameByte(a[i]) != foldedNameByte(b[i])) return false;
  }
  return true;
}

}  // namespace korva
