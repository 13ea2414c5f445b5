// When two file names are the same file name: equal once ASCII letters are
// upper-cased (game.zip, Game.Zip and GAME.ZIP are one file). Bytes from 128
// up compare as they are, so nothing depends on a code page or a locale.
// Every place that matches a file by its name (log lines, KORVA.DAT,
// BLOCK.DAT, file-security lines, path index files, the flagged list) uses
// these.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/text_ops.h"

namespace korva {

inline char foldNameByte(char c) { return upperChar(c); }

// The name as the comparisons see it.
inline std::string foldedName(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = foldNameByte(c);
  return out;
}

inline bool sameFileName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (foldNameByte(a[i]) != foldNameByte(b[i])) return false;
  return true;
}

// Of eight name bytes at once, bit 7 of each byte that is an ASCII
// lower-case letter.
inline uint64_t lowerCaseLetterBits(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  const uint64_t low7 = w & (0x7F * kOnes);
  // Per byte, bit 7 set when the low seven bits are at least 'a', and when
  // they are above 'z'; a byte with bit 7 set itself is no letter.
  const uint64_t atLeastA = low7 + (0x80 - 'a') * kOnes;
  const uint64_t aboveZ = low7 + (0x80 - 'z' - 1) * kOnes;
  return atLeastA & ~aboveZ & ~w & (0x80 * kOnes);
}

// Eight name bytes at once, each ASCII lower-case letter upper-cased: for the
// tables that key names by their bytes.
inline uint64_t foldNameWord(uint64_t w) {
  return w - (lowerCaseLetterBits(w) >> 2);  // 0x80 >> 2 is the 0x20 between the cases
}

// A hash of the folded name: names that are the same file name hash alike.
inline uint64_t foldedNameHash(std::string_view name) {
  uint64_t h = 0xCBF29CE484222325ull ^ name.size();
  size_t i = 0;
  for (; i + 8 <= name.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, name.data() + i, 8);
    h = (h ^ foldNameWord(w)) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  if (i < name.size()) {
    uint64_t w = 0;
    std::memcpy(&w, name.data() + i, name.size() - i);
    h = (h ^ foldNameWord(w)) * 0x9E3779B97F4A7C15ull;
  }
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  return h ^ (h >> 33);
}

}  // namespace korva
