// One scan of the host's transfer log, kept open for the run, for a query.
//
// Only transfers count: the lines that the shared reading of a transfer line
// takes as uploads or downloads (transfer_log_entry.h). Listing requests
// (Zippy, the caller's own transfers) hand every selected line to a row
// consumer, which may stop the scan. A profile hands its lines to the
// consumer below instead.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "door/profile/command_context.h"
#include "door/profile/transfer_log_entry.h"

namespace korva::door {

// What a profile takes from the log. Every member may be left empty.
struct ProfileLogConsumer {
  // Each well-formed line read, in log order, until it answers true: that
  // line is the first that the database does not count yet, and the file's
  // lines count from it on. Without it every line read counts.
  std::function<bool(const TransferLine& line)> firstUncounted;
  // A transfer of the file (its file name is the search text as the database
  // keys names) that counts, in log order.
  std::function<void(const TransferLine& line)> fileTransfer;
  // The first well-formed line read; and the last of every chunk and every
  // one of the last chunk, from which the newest transfer read is taken
  // without reading every line of the log.
  std::function<void(const TransferLine& line)> firstLine;
  std::function<void(const TransferLine& line)> lastLine;
};

struct LogQuery {
  RequestKind kind = RequestKind::kZippy;
  // The file name or the Zippy text, found in any case; or the caller's
  // name, as the host writes it.
  std::string text;
  int64_t start = 0;  // 0, or where a profile's reading resumes
};

// A selected line of a listing request; false stops the scan.
using LogRowConsumer = std::function<bool(const LogEntry& entry)>;

struct ScanSummary {
  bool failed = false;   // a read error was shown; the command ends at the loop
  bool stopped = false;  // the row consumer stopped the scan
};

// Scans from the query's start to the log's length at start-up, with the
// progress dots; the caller is to read what it shows before the menu. On a
// read failure it shows the error (and, for the overlong line, writes it to
// the caller log); in PPE mode the session then ends. `rows` takes the lines
// of a listing request, `profile` those of a profile request.
ScanSummary scanTransferLog(CommandContext& door, const LogQuery& query, const LogRowConsumer& rows,
                            const ProfileLogConsumer* profile = nullptr);

}  // namespace korva::door
