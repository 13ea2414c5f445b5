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

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/transfer_database.h"
#include "manager/export_fields.h"

namespace korva::manager {

// The most text one record makes in either format: a name of 12 bytes and
// an uploader of 25, each byte 6 bytes at most once turned into UTF-8 and
// escaped (a control character as \u00XX), three dates, a count and the
// punctuation fit with room to spare, the moves of a fixed size that write
// past a text's end too.
inline constexpr size_t kMostRecordText = 512;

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

// The same for a text known when compiling, without its NUL.
template <size_t N>
char* putBytes(char* at, const char (&text)[N]) {
  std::memcpy(at, text, N - 1);
  return at + N - 1;
}

// A text of an ExportFieldReader, in one move of 32 bytes when it is no
// longer: always for a text straight from a record (`FromRecord`).
template <bool FromRecord = false>
inline char* putText(char* at, std::string_view text) {
  if (FromRecord || text.size() <= kTextSlack) {
    std::memcpy(at, text.data(), kTextSlack);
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

struct ExportFormat {
  // Everything before the first record.
  std::string (*opening)(const DatabaseHeader& header);
  // Writes the text of the `count` records (kRecordsAtOnce at most) at
  // `records` (48 bytes each, kTextSlack readable bytes after them) at `at`,
  // which has room for kMostRecordText bytes a record, and returns where it
  // ends; `first` when they start the list.
  char* (*writeRecords)(ExportFieldReader& reader, const char* records, size_t count, bool first,
                        char* at);
  // Everything after the last record.
  const char* closing;
};

extern const ExportFormat kJsonExport;
extern const ExportFormat kCsvExport;

// Appends the text of `records` (48 bytes each, kTextSlack readable bytes
// after them) in `format` to `out`; `first` when they start the list.
void appendRecords(const ExportFormat& format, ExportFieldReader& reader, std::string_view records,
                   bool first, BlockText& out);

}  // namespace korva::manager
