// One line of the host's transfer log (DOWNLOAD.TXT), read by the rules both
// programs count transfers by:
//   direction,user name,MM-DD-YY,HH:MM,file name,protocol,errors,cps
// Blanks and tabs before a field are skipped; there is no quoting. The user
// name may hold one comma, so a line has exactly 7 or 8 commas.
//
// The file name is the field's text without blanks or tabs at its ends,
// case and length kept. A name with a control byte (below 32, or 127) or
// longer than 255 bytes is no file's a board can hold: such a line is no
// transfer. A line dated more than a day after the machine's date is no
// transfer either: a host clock set wrong once must not become the newest
// transfer and stop every later count.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/log_line_end.h"
#include "common/processor_clones.h"
#include "common/transfer_line_masks.h"
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include "platform/clock.h"

namespace korva {

// The last day a transfer line may carry on a machine whose date is `now`:
// the day after it (a node a few time zones ahead is not wrong).
int16_t latestTransferDay(const platform::DateTime& now);

enum class LineVerdict : uint8_t {
  kTransfer,
  kNotWellFormed,  // not 7 or 8 commas, or a date that reads as no day
  kNoFileName,     // a file name with a control byte, or past 255 bytes
  kDatedAhead,     // dated after the parser's latest day
};

// The longest file name a line may give: what Linux allows.
constexpr size_t kLongestLogFileName = 255;

// Whether the text holds a byte below 32 or the byte 127. Words that may
// overlap cover the text, so that a name of 8 bytes or more costs no branch
// on its length.
KORVA_INLINE bool hasControlByte(std::string_view text) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  auto flags = [](uint64_t w) {
    // A byte below 32, or one equal to 127 (zero once xored with 127); a
    // borrow only follows a byte that was below already.
    const uint64_t del = w ^ (0x7F * kOnes);
    return (((w - 32 * kOnes) & ~w) | ((del - kOnes) & ~del)) & kHigh;
  };
  auto word = [&](size_t at) {
    uint64_t w;
    std::memcpy(&w, text.data() + at, 8);
    return w;
  };
  auto half = [&](size_t at) {
    uint32_t h;
    std::memcpy(&h, text.data() + at, 4);
    return static_cast<uint64_t>(h);
  };
  const size_t n = text.size();
  if (n >= 8) {
    uint64_t any = flags(word(n - 8));
    for (size_t i = 0; i + 8 <= n; i += 8) any |= flags(word(i));
    return any != 0;
  }
  if (n >= 4) return flags(half(0) | (half(n - 4) << 32)) != 0;
  for (char c : text)
    if (static_cast<unsigned char>(c) < 32 || c == 127) return true;
  return false;
}

// A file name field (its leading blanks and tabs skipped) without the
// blanks and tabs at its end, and whether what is left holds a control byte.
struct FieldName {
  size_t size;
  bool control;
};
KORVA_INLINE FieldName fieldName(std::string_view field) {
  while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.remove_suffix(1);
  return {field.size(), hasControlByte(field)};
}
// The same for a field followed by 16 readable bytes (a text of readLines):
// a field of up to 16 bytes that ends in no blank (every one a log holds,
// near enough) in one compare.
KORVA_INLINE FieldName paddedFieldName(std::string_view field) {
#ifdef __SSE2__
  const size_t n = field.size();
  if (n <= 16 && (n == 0 || (field.back() != ' ' && field.back() != '\t'))) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field.data()));
    const __m128i below = _mm_set1_epi8(0x1F);
    const auto control = static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(
        _mm_cmpeq_epi8(_mm_max_epu8(v, below), below), _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F)))));
    return {n, (control & ((1u << n) - 1)) != 0};
  }
#endif
  return fieldName(field);
}

struct TransferLine {
  char direction = 0;  // second character of the first field, 0 if none
  // The user name: `user`, or `user` + "," + `userRest` when it spans two
  // fields (`spansTwoFields`).
  std::string_view user;
  std::string_view userRest;
  bool spansTwoFields = false;
  std::string_view dateText;
  int16_t day = 0;      // 1 and above
  int32_t seconds = 0;  // after midnight
  std::string_view fileName;
};

// Memoises the date and time conversions: a log holds long runs of lines of
// one day, and of one minute, so most lines convert nothing.
class TransferLineParser {
 public:
  // Lines dated after `latestDay` are kDatedAhead; by default no date is.
  explicit TransferLineParser(int16_t latestDay = INT16_MAX) : latestDay_(latestDay) {}

  // False when the line is no transfer: not well formed (not 7 or 8 commas,
  // or a date that does not read as a day from 01-01-1980 to the last day
  // an int16 can count), a file name no file has, or dated after the latest
  // day. `line` is the text before its line end; the views point into it.
  bool parse(std::string_view line, TransferLine& out) {
    return read(line, out) == LineVerdict::kTransfer;
  }
  // The same, telling why a line is no transfer. A line dated ahead, or
  // with a name no file has, has every field of `out` filled.
  LineVerdict read(std::string_view line, TransferLine& out);

  // Reads every line of a block of log text by the same rules, finding
  // line ends and commas 64 bytes at a time. Lines end as nextLineStart
  // says; text after the last line end is no line. Calls onLine(verdict, line, lineText) for
  // each line in order, `lineText` being the line's text before its line
  // end (a view into `text`) and `line` filled as read() fills it. Returns
  // where the line after the last one starts (at most text.size()). The
  // kLineMaskPadding bytes after `text` must be readable; their values do
  // not matter.
  template <class OnLine>
  KORVA_INLINE size_t readLines(std::string_view text, OnLine&& onLine);

#if KORVA_AVX2_LINES
  // The same for the fold of an update, on a processor with AVX2
  // (hasAvx2Lines()): the same verdicts, but of `line` only the fields the
  // fold reads are filled: direction, day, seconds and fileName, and the
  // user name's fields for an upload ('U'). In
  // common/transfer_line_avx2.h.
  template <class OnLine>
  KORVA_AVX2_INLINE size_t readCountedLines(std::string_view text, OnLine&& onLine);
#endif

 private:
  // The rules of the line at `start` of `base` whose commas are known:
  // `comma` holds the offsets in `base` of its first commas, `count` how
  // many it has (more than 8 need not be held, nor the exact number when it
  // is not 7 or 8). The fields it reads all end at a comma.
  // With `padded`, 16 bytes after the line are readable.
  template <bool padded>
  KORVA_INLINE LineVerdict readFields(const char* base, size_t start, const uint32_t* comma,
                                      size_t count, TransferLine& out) {
    if (count != 7 && count != 8) return LineVerdict::kNotWellFormed;
    // Every field but the last three ends at a comma; a user name that
    // spans two fields moves the commas of the rest on by one. Lines of
    // either kind come mixed, so nothing here branches on which it is.
    const size_t two = count - 7;
    const uint32_t* after = comma + two;
    auto blank = [](const char* at) { return *at == ' ' || *at == '\t'; };
    auto field = [&](size_t from, size_t to) {
      const char* f = base + from;
      while (f < base + to && blank(f)) ++f;
      return std::string_view(f, static_cast<size_t>(base + to - f));
    };
    const std::string_view first = field(start, comma[0]);
    out.direction = first.size() >= 2 ? first[1] : 0;
    out.user = field(comma[0] + 1, comma[1]);
    out.spansTwoFields = two != 0;
    {
      // The second field of the user name ("LEE, JOHN") mostly starts with
      // one blank: passed over without a branch.
      const char* from = base + comma[1] + 1;
      const char* to = two != 0 ? base + comma[2] : from;
      from += from < to && blank(from);
      while (from < to && blank(from)) ++from;
      out.userRest = std::string_view(from, static_cast<size_t>(to - from));
    }
    out.dateText = field(after[1] + 1, after[2]);
    const std::string_view timeText = field(after[2] + 1, after[3]);
    const std::string_view name = field(after[3] + 1, after[4]);
    if (!date_.holds(out.dateText)) convertDate(out.dateText);
    if (lastDay_ == 0) return LineVerdict::kNotWellFormed;
    out.day = static_cast<int16_t>(lastDay_);
    if (!time_.holds(timeText)) convertTime(timeText);
    out.seconds = lastSeconds_;
    const FieldName checked = padded ? paddedFieldName(name) : fieldName(name);
    out.fileName = name.substr(0, checked.size);
    if (checked.size > kLongestLogFileName || checked.control) return LineVerdict::kNoFileName;
    return out.day > latestDay_ ? LineVerdict::kDatedAhead : LineVerdict::kTransfer;
  }
  void convertDate(std::string_view text);
  void convertTime(std::string_view text);

  // The last texts converted, cut to the room here: a longer text is
  // converted every time.
  struct Memo {
    char text[16];
    size_t size = SIZE_MAX;  // nothing yet
    bool holds(std::string_view t) const {
      if (t.size() != size) return false;
      // A few bytes, compared as two words that may overlap, without a call
      // and without reading past the text.
      if (size >= 8)
        return same<uint64_t>(text, t.data()) &&
               same<uint64_t>(text + size - 8, t.data() + size - 8);
      if (size >= 4)
        return same<uint32_t>(text, t.data()) &&
               same<uint32_t>(text + size - 4, t.data() + size - 4);
      for (size_t i = 0; i < size; ++i)
        if (text[i] != t[i]) return false;
      return true;
    }
    template <class Word>
    static bool same(const char* a, const char* b) {
      Word x, y;
      std::memcpy(&x, a, sizeof x);
      std::memcpy(&y, b, sizeof y);
      return x == y;
    }
    void keep(std::string_view t) {
      size = t.size() <= sizeof text ? t.size() : SIZE_MAX;
      if (size != SIZE_MAX) std::memcpy(text, t.data(), size);
    }
  };
  int16_t latestDay_;
  Memo date_, time_;
  int32_t lastDay_ = 0;
  int32_t lastSeconds_ = 0;
};

template <class OnLine>
KORVA_INLINE size_t TransferLineParser::readLines(std::string_view text, OnLine&& onLine) {
  const char* const base = text.data();
  const size_t size = text.size();
  size_t start = 0;  // of the line in hand
  // The offsets of the line in hand's commas; past the ninth only the
  // count matters (and the last slot takes the rest).
  uint32_t comma[10];
  TransferLine line;
  while (start < size) {
    // A line of the log fits in the 64 bytes from its start: their masks
    // give its end and its commas at once.
    LineMasks m = lineMasksAt(base + start, size - start);
    size_t end;
    size_t commas;
    if (m.end != 0) {
      const auto e = static_cast<unsigned>(__builtin_ctzll(m.end));
      end = start + e;
      uint64_t bits = m.comma & ((1ull << e) - 1);
      // The first eight without a branch on their number (one past the
      // last stands at the line's 63rd byte, never read), and whether there
      // are seven, eight, or another number (told as 6 or 9).
      commas = static_cast<size_t>(__builtin_popcountll(bits));
      for (int k = 0; k < 8; ++k) {
        comma[k] = static_cast<uint32_t>(start) +
                   static_cast<uint32_t>(__builtin_ctzll(bits | (1ull << 63)));
        bits &= bits - 1;
      }
    } else {
      // A longer line, window by window; text after the last line end is
      // no line.
      commas = 0;
      size_t w = start;
      for (;;) {
        for (uint64_t bits = m.comma; bits != 0; bits &= bits - 1) {
          comma[commas < 9 ? commas : 9] =
              static_cast<uint32_t>(w + static_cast<size_t>(__builtin_ctzll(bits)));
          ++commas;
        }
        w += 64;
        if (w >= size) return start;
        m = lineMasksAt(base + w, size - w);
        if (m.end != 0) break;
      }
      const auto e = static_cast<unsigned>(__builtin_ctzll(m.end));
      end = w + e;
      for (uint64_t bits = m.comma & ((1ull << e) - 1); bits != 0; bits &= bits - 1) {
        comma[commas < 9 ? commas : 9] =
            static_cast<uint32_t>(w + static_cast<size_t>(__builtin_ctzll(bits)));
        ++commas;
      }
    }
    onLine(readFields<true>(base, start, comma, commas, line),
           static_cast<const TransferLine&>(line), std::string_view(base + start, end - start));
    start = nextLineStart(base, end);
  }
  return size;
}

}  // namespace korva
