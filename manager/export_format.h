// The text of an export of KORVA.DAT's records, built piece by piece so that
// a database of any size passes through a fixed amount of memory.
//
// JSON: one document, {"firstTransfer": D, "lastTransfer": D, "files": [...]}
// with one object a record, in database order: {"name": S, "uploader":
// S|null, "uploaded": D|null, "downloads": N, "lastDownload": D|null}.
// CSV (RFC 4180, LF line ends): the header row
// name,uploader,uploaded,downloads,last_download, then a row a record; an
// empty cell stands for null.
// Both: D is "YYYY-MM-DD" (null for day 0), texts are trimmed of blanks and
// NULs and turned from CP437 into UTF-8, an empty uploader is null.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/record_slots.h"
#include "common/transfer_database.h"
#include "manager/export_fields.h"

namespace korva::manager {

// The most text one record makes in either format: a name of 255 bytes and
// an uploader of 25, each byte 6 bytes at most once turned into UTF-8 and
// escaped (a control character as \u00XX), three dates, a count and the
// punctuation fit with room to spare, the moves of a fixed size that write
// past a text's end too.
inline constexpr size_t kMostRecordText = 2048;
// The same for a record of one slot, a name of 12 bytes at most: every
// record of a file without long records.
inline constexpr size_t kMostSlotText = 512;

// The text of a block of records: its first `length` bytes of `bytes`,
// which is kept longer, room to write into.
struct BlockText {
  std::string bytes;
  size_t length = 0;
};

// Copies `text` to `at` and returns its end.
inline char* putBytes(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

// N bytes as one value, at any address. (Declared in a class: an alias
// template drops the vector size.)
template <size_t N>
struct ByteVector {
  typedef char Type __attribute__((vector_size(N), aligned(1), may_alias));
};

// Moves the 16 or 32 bytes at `from` to `to` in one step where the
// processor has registers that wide (in two of 16 where not).
template <size_t N>
inline void moveBytes(char* to, const char* from) {
  using Bytes = typename ByteVector<N>::Type;
  static_assert(sizeof(Bytes) == N);
  *reinterpret_cast<Bytes*>(to) = *reinterpret_cast<const Bytes*>(from);
}

// A text known when compiling, kept in a room of 16 or 32 bytes that is
// copied in one move: piece(",\"downloads\":").
template <size_t Room>
struct Piece {
  char bytes[Room];
  size_t size;
};

template <size_t N>
constexpr auto piece(const char (&text)[N]) {
  Piece<(N - 1 <= 16 ? 16 : 32)> p{};
  for (size_t i = 0; i + 1 < N; ++i) p.bytes[i] = text[i];
  p.size = N - 1;
  return p;
}

template <size_t Room>
inline char* putPiece(char* at, const Piece<Room>& p) {
  moveBytes<Room>(at, p.bytes);
  return at + p.size;
}

// A text of an ExportFieldReader, in one move of 32 bytes when it is no
// longer: always for a text straight from a record (`FromRecord`).
template <bool FromRecord = false>
inline char* putText(char* at, std::string_view text) {
  if (FromRecord || text.size() <= kTextSlack) {
    moveBytes<kTextSlack>(at, text.data());
  } else {
    std::memcpy(at, text.data(), text.size());
  }
  return at + text.size();
}

// A download count; most are a single digit.
inline char* putCount(char* at, int32_t count) {
  if (static_cast<uint32_t>(count) < 10) {
    *at = static_cast<char>('0' + count);
    return at + 1;
  }
  return std::to_chars(at, at + 16, count).ptr;
}

// The most records an ExportFormat's writeRecords is given at once.
inline constexpr size_t kRecordsAtOnce = 64;

// Writes the text of the records of the `count` slots (kRecordsAtOnce at
// most, whole records but for a last one the file cuts short; slot markers
// read when `slotMarkers`) at `records` (kTextSlack readable bytes after
// them) at `at`, which has room for kMostRecordText bytes a slot
// (kMostSlotText without slot markers), and returns where it ends.
using RecordsWriter = char* (*)(ExportFieldReader& reader, const char* records, size_t count,
                                bool slotMarkers, char* at);

struct ExportFormat {
  // Everything before the first record.
  std::string (*opening)(const DatabaseHeader& header);
  RecordsWriter writeRecords;
  // Bytes that start every record's text but the list's first (JSON's
  // comma).
  size_t separator;
  // Everything after the last record.
  const char* closing;
};

extern const ExportFormat kJsonExport;
extern const ExportFormat kCsvExport;

// Appends the text of `records` (whole records' slots, kTextSlack readable
// bytes after them; slot markers read when `slotMarkers`) in `format` to
// `out`; `first` when they start the list.
void appendRecords(const ExportFormat& format, ExportFieldReader& reader, std::string_view records,
                   bool slotMarkers, bool first, BlockText& out);

// A record with a byte treated apart (or a long one, with all its slots),
// out of the way of the loop below.
template <class F>
[[gnu::noinline]] char* putAnyRecord(ExportFieldReader& reader, const char* record, size_t slots,
                                     bool slotMarkers, char* at) {
  ExportFields f;
  reader.read(record, slots, slotMarkers, f);
  return F::template putRecord<false>(f, reader.days(), at);
}

// The loop of a format's writeRecords: F::putRecord<true> writes a record
// that ExportFieldReader::readPlain read (most), putAnyRecord any other.
template <class F>
[[gnu::always_inline]] inline char* writeEachRecord(ExportFieldReader& reader, const char* records,
                                                    size_t count, bool slotMarkers, char* at) {
  TextMasks masks[kRecordsAtOnce];
  reader.masks(records, count, masks);
  const DayText* const days = reader.days();
  for (size_t i = 0; i < count;) {
    const char* record = records + i * kRecordSize;
    ExportFields f;
    if (ExportFieldReader::readPlain(record, masks[i], f)) {
      at = F::template putRecord<true>(f, days, at);
      ++i;
      continue;
    }
    const size_t slots = std::min(recordSlots(record, slotMarkers), count - i);
    at = putAnyRecord<F>(reader, record, slots, slotMarkers, at);
    i += slots;
  }
  return at;
}

// Each format's loop is made twice: for any processor of its kind, and
// (KORVA_WIDE_LOOP) for an x86-64 one with AVX2 and BMI2, whose instructions
// do the same work in fewer steps; ExportFieldReader::wideLoop() chooses.
#if defined(__x86_64__)
#define KORVA_WIDE_LOOP __attribute__((target("avx2,bmi,bmi2,lzcnt")))
#else
#define KORVA_WIDE_LOOP
#endif

}  // namespace korva::manager
