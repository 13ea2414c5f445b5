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

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/transfer_database.h"
#include "manager/export_fields.h"

namespace korva::manager {

// The most text one record makes in either format: a name of 255 bytes and
// an uploader of 25, each byte 6 bytes at most once turned into UTF-8 and
// escaped (a control character as \u00XX), three dates, a count and the
// punctuation fit with room to spare.
inline constexpr size_t kMostRecordText = 2048;

// Copies `text` to `at` and returns its end. The texts of a record are
// short: up to 16 bytes in two fixed-size copies that overlap, no call.
inline char* putBytes(char* at, std::string_view text) {
  const char* from = text.data();
  const size_t n = text.size();
  if (n >= 8 && n <= 16) {
    std::memcpy(at, from, 8);
    std::memcpy(at + n - 8, from + n - 8, 8);
  } else if (n < 8) {
    for (size_t i = 0; i < n; ++i) at[i] = from[i];
  } else {
    std::memcpy(at, from, n);
  }
  return at + n;
}

// The same for a text known when compiling, without its NUL.
template <size_t N>
char* putBytes(char* at, const char (&text)[N]) {
  std::memcpy(at, text, N - 1);
  return at + N - 1;
}

// A date "YYYY-MM-DD" of ExportFieldReader::isoDate.
inline char* putIsoDate(char* at, int16_t day) {
  std::memcpy(at, ExportFieldReader::isoDate(day).data(), 10);
  return at + 10;
}

struct ExportFormat {
  // Everything before the first record.
  std::string (*opening)(const DatabaseHeader& header);
  // Writes one record's text at `at`, which has room for kMostRecordText
  // bytes, and returns where it ends; `first` when it starts the list.
  char* (*writeRecord)(const ExportFields& record, bool first, char* at);
  // Everything after the last record.
  const char* closing;
};

extern const ExportFormat kJsonExport;
extern const ExportFormat kCsvExport;

// Appends the records (whole records' slots; slot markers read when
// `slotMarkers`) in `format`; `first` when they start the list.
void appendRecords(const ExportFormat& format, ExportFieldReader& reader, std::string_view records,
                   bool slotMarkers, bool first, std::string& out);

}  // namespace korva::manager
