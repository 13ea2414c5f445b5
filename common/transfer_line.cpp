#include "common/transfer_line.h"

#include <algorithm>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "common/dates.h"

namespace korva {
namespace {

// Notes the positions of the first `max` + 1 commas; returns how many there
// are, up to `max` + 1. Sixteen bytes are compared at a time.
size_t findCommas(std::string_view line, uint32_t* at, size_t max) {
  size_t count = 0;
  size_t i = 0;
#ifdef __SSE2__
  const __m128i commas = _mm_set1_epi8(',');
  for (; i + 16 <= line.size(); i += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + i));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, commas)));
    while (mask != 0) {
      at[count++] = static_cast<uint32_t>(i + static_cast<size_t>(__builtin_ctz(mask)));
      if (count > max) return count;
      mask &= mask - 1;
    }
  }
#endif
  for (; i < line.size(); ++i) {
    if (line[i] != ',') continue;
    at[count++] = static_cast<uint32_t>(i);
    if (count > max) return count;
  }
  return count;
}

}  // namespace

int16_t latestTransferDay(const platform::DateTime& now) {
  return static_cast<int16_t>(
      std::clamp<int32_t>(dayNumber(now.year, now.month, now.day) + 1, 1, INT16_MAX));
}

LineVerdict TransferLineParser::read(std::string_view line, TransferLine& out) {
  uint32_t comma[9];
  return readFields<false>(line.data(), 0, comma, findCommas(line, comma, 8), out);
}

void TransferLineParser::convertDate(std::string_view text) {
  date_.keep(text);
  const int32_t day = textToDay(std::string(text));
  lastDay_ = (day >= 1 && day <= INT16_MAX) ? day : 0;
}

void TransferLineParser::convertTime(std::string_view text) {
  time_.keep(text);
  // As timeToSeconds(text + ":00") reads it, without building the text:
  // two digits at 0, 3 and 6 count where they stand.
  auto at = [&](size_t i) -> char {
    return i < text.size() ? text[i] : i - text.size() < 3 ? ":00"[i - text.size()] : '\0';
  };
  auto twoDigits = [&](size_t i) {
    const char a = at(i), b = at(i + 1);
    return a >= '0' && a <= '9' && b >= '0' && b <= '9' ? (a - '0') * 10 + (b - '0') : 0;
  };
  lastSeconds_ = twoDigits(0) * 3600 + twoDigits(3) * 60 + twoDigits(6);
}

}  // namespace korva
