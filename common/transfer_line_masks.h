// Where the commas and line ends of 64 bytes of log text lie, as three bit
// masks (bit i for byte i), found with one vector compare per 16 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/processor_clones.h"
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace korva {

// Bytes that must be readable after a text whose masks are taken.
constexpr size_t kLineMaskPadding = 64;

struct LineMasks {
  uint64_t comma, end;  // end: CR or LF
};

// The masks of the 64 bytes at `p`; bytes from `size` on (the padding) set
// no bit.
KORVA_INLINE LineMasks lineMasksAt(const char* p, size_t size) {
  LineMasks m{0, 0};
#ifdef __SSE2__
  const __m128i comma = _mm_set1_epi8(','), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    const int shift = 16 * i;
    m.comma |=
        static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, comma))))
        << shift;
    const __m128i end = _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf));
    m.end |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(end))) << shift;
  }
#else
  for (int i = 0; i < 64; ++i) {
    m.comma |= static_cast<uint64_t>(p[i] == ',') << i;
    m.end |= static_cast<uint64_t>(p[i] == '\r' || p[i] == '\n') << i;
  }
#endif
  if (size < 64) {
    const uint64_t inside = (1ull << size) - 1;
    m.comma &= inside;
    m.end &= inside;
  }
  return m;
}

}  // namespace korva
