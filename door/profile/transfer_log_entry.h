// A line of the host's transfer log as the door reads it: the one reading of
// a transfer line that the database update counts by (common/transfer_line.h:
// well formed, with a date no later than the parser's latest day; the user
// name whole even when it holds a comma), taken only when it is an upload or
// a download, and the fields a listing row shows.
#pragma once

#include <string_view>

#include "common/transfer_line.h"

namespace korva::door {

// What a scan of the log collects.
enum class RequestKind {
  kProfile,       // the transfers of one file
  kZippy,         // every transfer line that holds a text
  kAllTransfers,  // the caller's own transfers
  kDownloads,     // the caller's own downloads
  kUploads,       // the caller's own uploads
};

// Views into the line. Each field as the word scanner takes it: blanks and
// tabs before it skipped, trailing blanks kept.
struct LogEntry {
  TransferLine transfer;
  bool download = false;    // else an upload
  std::string_view caller;  // the user name as the line writes it, comma and all
  std::string_view date;
  std::string_view time;
  std::string_view fileName;
  std::string_view protocol;
  std::string_view errors;
  std::string_view speed;
};

// False for a line that is no transfer: not well formed, or of a direction
// other than "U" and "D" (the line's second character).
bool readLogEntry(TransferLineParser& parser, std::string_view line, LogEntry& out);

// Whether a transfer names the file as the database keys names: the whole
// file-name field is the name, in any case (file_name_case.h).
bool namesFile(const TransferLine& line, std::string_view name);

// Whether a transfer holding the search text is one the request wants: the
// file's (profile), any (Zippy), or the caller's own (all, downloads,
// uploads).
bool selectsLogEntry(RequestKind kind, std::string_view searchText, const LogEntry& entry);

}  // namespace korva::door
