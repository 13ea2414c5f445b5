#include "common/transfer_line.h"

#include <algorithm>
#include <array>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "common/dates.h"

namespace korva {
namespace {

std::string_view skipBlanks(std::string_view field) {
  size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
  return field.substr(i);
}

// Notes the positions of the first `max` + 1 commas; returns how many there
// are, up to `max` + 1. Sixteen bytes are compared at a time.
size_t findCommas(std::string_view line, size_t* at, size_t max) {
  size_t count = 0;
  size_t i = 0;
#ifdef __SSE2__
  const __m128i commas = _mm_set1_epi8(',');
  for (; i + 16 <= line.size(); i += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + i));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, commas)));
    while (mask != 0) {
      at[count++] = i + static_cast<size_t>(__builtin_ctz(mask));
      if (count > max) return count;
      mask &= mask - 1;
    }
  }
#endif
  for (; i < line.size(); ++i) {
    if (line[i] != ',') continue;
    at[count++] = i;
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
  size_t comma[9];
  size_t count = findCommas(line, comma, 8);
  if (count != 7 && count != 8) return LineVerdict::kNotWellFormed;
  auto field = [&](size_t k) {
    size_t start = k == 0 ? 0 : comma[k - 1] + 1;
    size_t end = k == count ? line.size() : comma[k];
    return skipBlanks(line.substr(start, end - start));
  };

  std::string_view first = field(0);
  out.direction = first.size() >= 2 ? first[1] : 0;
  out.user = field(1);
  out.spansTwoFields = count == 8;
  out.userRest = out.spansTwoFields ? field(2) : std::string_view();
  size_t next = out.spansTwoFields ? 3 : 2;
  out.dateText = field(next);
  std::string_view timeText = field(next + 1);
  out.fileName = field(next + 2);

  if (!date_.holds(out.dateText)) {
    date_.keep(out.dateText);
    int32_t day = textToDay(std::string(out.dateText));
    lastDay_ = (day >= 1 && day <= INT16_MAX) ? day : 0;
  }
  if (lastDay_ == 0) return LineVerdict::kNotWellFormed;
  out.day = static_cast<int16_t>(lastDay_);

  if (!time_.holds(timeText)) {
    time_.keep(timeText);
    lastSeconds_ = timeToSeconds(std::string(timeText) + ":00");
  }
  out.seconds = lastSeconds_;
  return out.day > latestDay_ ? LineVerdict::kDatedAhead : LineVerdict::kTransfer;
}

}  // namespace korva
