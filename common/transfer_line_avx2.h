// The transfer log's lines read for the fold of an update on a processor
// with AVX2: a line's 64 bytes as two vectors, whose compares give at once
// the masks of its commas, its line end, its blanks and its control bytes;
// every field's ends are then bit scans of those masks, with no loop over
// the field's bytes, and no field is filled that the fold does not read.
// A line longer than 63 bytes (a few in a log) is read by read().
#pragma once

#include "common/transfer_line.h"

#if KORVA_AVX2_LINES
#include <immintrin.h>

namespace korva {

struct WindowMasks {
  uint64_t comma, end, blank, control;  // end: CR or LF; blank: space or tab
};

// Bit i for byte i of 64 bytes, from the compares of their two halves.
KORVA_AVX2_INLINE uint64_t byteBits(__m256i lo, __m256i hi) {
  return static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(lo))) |
         static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(hi))) << 32;
}

// The first byte from `at` on that is no blank.
KORVA_AVX2_INLINE unsigned solidFrom(uint64_t solid, unsigned at) {
  return static_cast<unsigned>(_tzcnt_u64(solid & (~0ull << at)));
}

// The masks of the 64 bytes at `p`, all readable.
KORVA_AVX2_INLINE WindowMasks windowMasks(const char* p) {
  const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  // A byte is CR or LF, or a blank, when it equals the entry of a table
  // looked up by its low four bits (a byte with its high bit set looks up
  // zero, and no entry 0x80 matches a byte that looked it up).
  const __m256i ends =
      _mm256_setr_epi8(-128, -128, -128, -128, -128, -128, -128, -128, -128, -128, '\n', -128, -128,
                       '\r', -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128,
                       '\n', -128, -128, '\r', -128, -128);
  const __m256i blanks =
      _mm256_setr_epi8(' ', -128, -128, -128, -128, -128, -128, -128, -128, '\t', -128, -128, -128,
                       -128, -128, -128, ' ', -128, -128, -128, -128, -128, -128, -128, -128, '\t',
                       -128, -128, -128, -128, -128, -128);
  const __m256i comma = _mm256_set1_epi8(','), below = _mm256_set1_epi8(31),
                del = _mm256_set1_epi8(127);
  WindowMasks m;
  m.comma = byteBits(_mm256_cmpeq_epi8(lo, comma), _mm256_cmpeq_epi8(hi, comma));
  m.end = byteBits(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(ends, lo), lo),
                   _mm256_cmpeq_epi8(_mm256_shuffle_epi8(ends, hi), hi));
  m.blank = byteBits(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(blanks, lo), lo),
                     _mm256_cmpeq_epi8(_mm256_shuffle_epi8(blanks, hi), hi));
  m.control = byteBits(_mm256_or_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(lo, below), lo),
                                       _mm256_cmpeq_epi8(lo, del)),
                       _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(hi, below), hi),
                                       _mm256_cmpeq_epi8(hi, del)));
  return m;
}

template <class OnLine>
KORVA_AVX2_INLINE size_t TransferLineParser::readCountedLines(std::string_view text,
                                                              OnLine&& onLine) {
  const char* const base = text.data();
  const size_t size = text.size();
  size_t start = 0;
  TransferLine line;
  while (start < size) {
    const char* const p = base + start;
    WindowMasks m = windowMasks(p);
    if (size - start < 64) {
      const uint64_t inside = (1ull << (size - start)) - 1;
      m.end &= inside;
      m.comma &= inside;
    }
    if (m.end == 0) {
      // A longer line, or text after the last line end, which is no line.
      const char* end = p;
      while (end < base + size && !isLogLineEnd(*end)) ++end;
      if (end == base + size) return start;
      const std::string_view lineText(p, static_cast<size_t>(end - p));
      onLine(read(lineText, line), static_cast<const TransferLine&>(line), lineText);
      start = nextLineStart(base, static_cast<size_t>(end - base));
      continue;
    }
    const auto e = static_cast<unsigned>(_tzcnt_u64(m.end));
    const std::string_view lineText(p, e);
    start += e + (p[e] == '\r' ? 2 : 1);
    const uint64_t commas = _bzhi_u64(m.comma, e);
    const auto count = static_cast<unsigned>(_mm_popcnt_u64(commas));
    if (count != 7 && count != 8) {
      onLine(LineVerdict::kNotWellFormed, static_cast<const TransferLine&>(line), lineText);
      continue;
    }
    // Every field but the last three ends at a comma; a user name that
    // spans two fields moves the commas of the rest on by one. A field
    // starts at the first byte after its comma that is no blank: the comma
    // or line end that ends it at the latest.
    const uint64_t two = count - 7;
    const uint64_t solid = ~m.blank;
    const auto c0 = static_cast<unsigned>(_tzcnt_u64(commas));
    const uint64_t fromUser = _blsr_u64(commas);
    const uint64_t r1 = fromUser & (fromUser - two);
    const uint64_t r2 = _blsr_u64(r1), r3 = _blsr_u64(r2), r4 = _blsr_u64(r3);
    const auto a1 = static_cast<unsigned>(_tzcnt_u64(r1)),
               a2 = static_cast<unsigned>(_tzcnt_u64(r2)),
               a3 = static_cast<unsigned>(_tzcnt_u64(r3)),
               a4 = static_cast<unsigned>(_tzcnt_u64(r4));
    const unsigned date = solidFrom(solid, a1 + 1), time = solidFrom(solid, a2 + 1),
                   name = solidFrom(solid, a3 + 1);
    const std::string_view dateText(p + date, a2 - date), timeText(p + time, a3 - time);
    if (!date_.holds(dateText)) convertDate(dateText);
    if (lastDay_ == 0) {
      onLine(LineVerdict::kNotWellFormed, static_cast<const TransferLine&>(line), lineText);
      continue;
    }
    line.day = static_cast<int16_t>(lastDay_);
    if (!time_.holds(timeText)) convertTime(timeText);
    line.seconds = lastSeconds_;
    // The name without the blanks at its end: to its last byte that is no
    // blank.
    const uint64_t nameSolid = _bzhi_u64(solid, a4) & (~0ull << name);
    const unsigned nameEnd =
        nameSolid != 0 ? 64 - static_cast<unsigned>(__builtin_clzll(nameSolid)) : name;
    line.fileName = std::string_view(p + name, nameEnd - name);
    const unsigned first = solidFrom(solid, 0);
    line.direction = c0 - first >= 2 ? p[first + 1] : 0;
    if (line.direction == 'U') {
      const auto c1 = static_cast<unsigned>(_tzcnt_u64(fromUser));
      const unsigned user = solidFrom(solid, c0 + 1);
      line.user = std::string_view(p + user, c1 - user);
      line.spansTwoFields = two != 0;
      const auto c2 = static_cast<unsigned>(_tzcnt_u64(_blsr_u64(fromUser)));
      const unsigned rest = two != 0 ? solidFrom(solid, c1 + 1) : c1 + 1;
      line.userRest = std::string_view(p + rest, two != 0 ? c2 - rest : 0);
    }
    LineVerdict verdict = line.day > latestDay_ ? LineVerdict::kDatedAhead : LineVerdict::kTransfer;
    if ((m.control & _bzhi_u64(~0ull << name, nameEnd)) != 0) verdict = LineVerdict::kNoFileName;
    onLine(verdict, static_cast<const TransferLine&>(line), lineText);
  }
  return size;
}

}  // namespace korva
#endif
