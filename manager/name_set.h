// File names as keys of the manager's tables (the update's entries, the
// purge's names on disk), compared without regard to ASCII case
// (common/file_name_case.h). A name of 12 bytes or fewer is a fixed 12-byte
// key, blank-padded, hashed and compared in a few word operations; a longer
// one is kept out of line.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "common/file_name_case.h"

namespace korva::manager {

// The name's 12 bytes mixed so that every byte reaches the low bits a table
// is indexed by. Keys alike but for case hash alike: the hash leaves out the
// bit that tells a letter's cases apart (and so a few pairs of other bytes,
// such as '[' and '{', which then share a hash and are told apart by the
// compare).
inline uint64_t hashName12(const char* name12) {
  constexpr uint64_t kCaseBits = 0x2020202020202020ull;
  uint64_t a, b = 0;
  std::memcpy(&a, name12, 8);
  std::memcpy(&b, name12 + 8, 4);
  uint64_t h = (a & ~kCaseBits) ^ ((b & ~kCaseBits) * 0x9E3779B97F4A7C15ull);
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 33);
}

// Whether two 12-byte keys are the same name, in a few compares and no call.
inline bool sameName12(const char* a, const char* b) {
  uint64_t a8, b8;
  uint32_t a4, b4;
  std::memcpy(&a8, a, 8);
  std::memcpy(&b8, b, 8);
  std::memcpy(&a4, a + 8, 4);
  std::memcpy(&b4, b + 8, 4);
  const uint64_t d8 = a8 ^ b8, d4 = a4 ^ b4;
  if ((d8 | d4) == 0) return true;  // the same bytes: most often
  // Bytes that differ in more than the case bit are different names.
  if (((d8 | d4) & ~0x2020202020202020ull) != 0) return false;
  return ((foldNameWord(a8) ^ foldNameWord(b8)) | (foldNameWord(a4) ^ foldNameWord(b4))) == 0;
}

// A set of file names, the short ones in one flat table, half empty at most.
class NameSet {
 public:
  void add(std::string_view name);
  bool contains(std::string_view name) const;
  // Starts fetching the slot a later contains(name) reads.
  void prefetch(std::string_view name) const;
  size_t size() const { return count_ + long_.size(); }

 private:
  struct Key {
    char bytes[12];
    bool used;
  };
  static bool keyOf(std::string_view text, char* key12);
  size_t slotOf(const char* key12) const;

  std::vector<Key> table_ = std::vector<Key>(1024, Key{});
  size_t count_ = 0;
  std::unordered_set<std::string> long_;  // folded
};

}  // namespace korva::manager
