// A short record's 12-byte name as the tables of a rewrite key it: folded
// (file_name_case.h), NUL padding read as blanks, so that the records of one
// file name have one key whatever case and padding they were stored in.
#pragma once

#include <cstdint>
#include <cstring>

#include "common/file_name_case.h"

namespace korva {

struct ShortNameKey {
  uint64_t a;
  uint32_t b;
  bool operator==(const ShortNameKey& o) const { return a == o.a && b == o.b; }

  static ShortNameKey of(const char* slot) {
    uint64_t a;
    uint32_t b;
    std::memcpy(&a, slot, 8);
    std::memcpy(&b, slot + 8, 4);
    return {word(a), static_cast<uint32_t>(word(b))};
  }
  uint64_t hash() const {
    const uint64_t h = (a ^ (b * 0x9E3779B97F4A7C15ull)) * 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 31);
  }
  // Two bits of a one-word filter, both set for a key it may hold.
  static uint64_t filterBits(uint64_t hash) {
    return (uint64_t{1} << (hash & 63)) | (uint64_t{1} << ((hash >> 6) & 63));
  }

 private:
  // Eight bytes folded, each NUL made a blank.
  static uint64_t word(uint64_t w) {
    constexpr uint64_t kLow = 0x7F7F7F7F7F7F7F7Full, kHigh = 0x8080808080808080ull;
    const uint64_t zero = ~(((w & kLow) + kLow) | w) & kHigh;
    return foldNameWord(w | (zero >> 2));
  }
};

}  // namespace korva
