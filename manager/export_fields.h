// The values of one record as an export shows them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/little_endian.h"
#include "manager/export_masks.h"

namespace korva::manager {

// What a text holds besides plain printable ASCII, as bits.
enum TextBytes : uint8_t {
  kJsonEscaped = 1,  // a byte JSON must escape: '"', '\\', a control character
  kCsvQuoted = 2,    // a byte that makes a CSV cell quoted: ',', '"', CR, LF
};

// Bytes after a record that a reader may be handed and that a writer may
// read past a text: a text is copied in one or two moves of a fixed size,
// whatever its length (the rest is written over).
inline constexpr size_t kTextSlack = 32;

struct ExportText {
  std::string_view text;  // trimmed, UTF-8; kTextSlack bytes after it may be read
  uint8_t bytes = 0;      // TextBytes found in it
};

struct ExportFields {
  ExportText name;
  ExportText uploader;   // empty when no upload is known
  int16_t uploaded = 0;  // day numbers, 0 for none
  int32_t downloads = 0;
  int16_t lastDownload = 0;
};

// A day number's date as the exports write it, 16 bytes, so that it is
// copied in one move: "\"YYYY-MM-DD\"", JSON's form (12 bytes), of which CSV
// writes the 10 after the quotation mark.
struct DayText {
  char text[16];
};

// Reads records into ExportFields. The texts point into the record or into
// the reader's own buffers, valid until the next read.
class ExportFieldReader {
 public:
  explicit ExportFieldReader(MaskWidth width = MaskWidth::kWidest);
  // The record of `slotCount` slots at `slots` (slot markers read when
  // `slotMarkers`), which kTextSlack readable bytes follow, into `f`.
  void read(const char* slots, size_t slotCount, bool slotMarkers, ExportFields& f);
  // Whether the records' text may be made by the loops for processors with
  // AVX2 and BMI2 (KORVA_WIDE_LOOP): the processor has them and the width
  // allows 32 bytes.
  bool wideLoop() const { return wideLoop_; }
  // The masks of `count` records, for readPlain.
  void masks(const char* records, size_t count, TextMasks* out) const {
    masks_(records, count, out);
  }
  // read() for a record of one slot whose texts hold no byte that a format
  // treats apart (by its masks `m`) and whose dates lie from 1980 on: most
  // records. False, `f` unfinished, for any other, the first slot of a long
  // record included (its marker is a control byte). It calls nothing and
  // keeps nothing, so that the fields stay in registers.
  static bool readPlain(const char* record, const TextMasks& m, ExportFields& f);

  // "YYYY-MM-DD" of a day number.
  static std::string isoDate(int16_t day);
  // The dates of the day numbers from 1980 on, in one table that all readers
  // share (made at the first use): that of day d at days()[d], JSON's "null"
  // in the place of day 0, which stands for no date. One byte after the last
  // may be read.
  const DayText* days() const { return days_; }
  // 1 for a day, 0 for none: found by arithmetic, as the processor would
  // guess a jump wrong for every third record (a file with no upload known).
  static size_t hasDay(int16_t day) {
    return (static_cast<size_t>(static_cast<uint16_t>(day)) + 0xFFFF) >> 16;
  }

 private:
  // The `width` bytes at `at` in the record, trimmed, into `t`; the bits of
  // m.apart that lie in the text.
  static uint64_t field(const char* record, unsigned at, unsigned width, const TextMasks& m,
                        ExportText& t);
  // `t`, which holds a byte treated apart: its TextBytes, and CP437 turned
  // into UTF-8 in `buffer`.
  static void apart(std::string& buffer, ExportText& t);

  MaskFunction masks_;
  bool wideLoop_;
  const DayText* days_;
  std::string name_, uploader_, longName_;
};

inline uint64_t ExportFieldReader::field(const char* record, unsigned at, unsigned width,
                                         const TextMasks& m, ExportText& t) {
  const uint64_t solid = ~m.pad & (((uint64_t{1} << width) - 1) << at);
  // Without a branch, which a third of the records (those without an
  // uploader) would take the other way: a field of padding only begins past
  // its end and ends at its start, an empty text.
  const auto begin = static_cast<unsigned>(__builtin_ctzll(solid | uint64_t{1} << (at + width)));
  const auto end = 64 - static_cast<unsigned>(__builtin_clzll(solid | uint64_t{1} << at));
  const int length = static_cast<int>(end) - static_cast<int>(begin);
  const auto size = static_cast<size_t>(length & ~(length >> 31));  // 0 for less
  t.text = std::string_view(record + begin, size);
  t.bytes = 0;
  return (m.apart >> begin) & ((uint64_t{1} << size) - 1);
}

inline bool ExportFieldReader::readPlain(const char* record, const TextMasks& m, ExportFields& f) {
  const uint64_t apart = field(record, 0, 12, m, f.name) | field(record, 12, 25, m, f.uploader);
  f.uploaded = readInt16(record + 37);
  f.downloads = readInt32(record + 39);
  f.lastDownload = readInt16(record + 43);
  return apart == 0 && (f.uploaded | f.lastDownload) >= 0;
}

}  // namespace korva::manager
