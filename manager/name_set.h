// File names as fixed 12-byte keys (blank-padded "NAME.EXT"), hashed for the
// manager's tables: the update's entries and the purge's names on disk.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace korva::manager {

// The name's 12 bytes folded and mixed so that every byte reaches the low
// bits a table is indexed by.
inline uint64_t hashName12(const char* name12) {
  uint64_t a, b = 0;
  std::memcpy(&a, name12, 8);
  std::memcpy(&b, name12 + 8, 4);
  uint64_t h = a ^ (b * 0x9E3779B97F4A7C15ull);
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 33);
}

// Whether two 12-byte keys are the same, in two compares and no call.
inline bool sameName12(const char* a, const char* b) {
  uint64_t a8, b8;
  uint32_t a4, b4;
  std::memcpy(&a8, a, 8);
  std::memcpy(&b8, b, 8);
  std::memcpy(&a4, a + 8, 4);
  std::memcpy(&b4, b + 8, 4);
  return ((a8 ^ b8) | (a4 ^ b4)) == 0;
}

// A set of 12-byte keys in one flat table, half empty at most.
class NameSet {
 public:
  // Texts longer than 12 bytes are not keys: add ignores them and contains
  // finds none.
  void add(std::string_view text);
  bool contains(std::string_view text) const;
  // Starts fetching the slot a later contains(text) reads.
  void prefetch(std::string_view text) const;
  size_t size() const { return count_; }

 private:
  struct Key {
    char bytes[12];
    bool used;
  };
  static bool keyOf(std::string_view text, char* key12);
  size_t slotOf(const char* key12) const;

  std::vector<Key> table_ = std::vector<Key>(1024, Key{});
  size_t count_ = 0;
};

}  // namespace korva::manager
