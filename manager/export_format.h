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
#include <string>
#include <string_view>

#include "common/transfer_database.h"
#include "manager/export_fields.h"

namespace korva::manager {

// The most text one record makes in either format: a name of 12 bytes and
// an uploader of 25, each byte 6 bytes at most once turned into UTF-8 and
// escaped (a control character as \u00XX), three dates, a count and the
// punctuation fit with room to spare.
inline constexpr size_t kMostRecordText = 512;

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

// Appends the records (48 bytes each) in `format`; `first` when they start
// the list.
void appendRecords(const ExportFormat& format, ExportFieldReader& reader, std::string_view records,
                   bool first, std::string& out);

}  // namespace korva::manager
