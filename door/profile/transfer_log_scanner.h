// One scan of the host's transfer log (kept open for the run in
// door.session.transferLogHandle) for door.session.requestKind and
// door.commands.searchText.
//
// Only transfers count: the lines that the shared reading of a transfer line
// takes as uploads or downloads (transfer_log_entry.h). Listing requests
// (Zippy, the caller's own transfers) show every selected line as a listing
// row and stop when the caller answers "N" at a "More?" prompt. A profile
// hands its lines to the consumer below instead.
#pragma once

#include <cstdint>
#include <functional>

#include "door/door.h"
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

enum class ScanResult {
  kDone,    // read to the end, or stopped by the caller
  kFailed,  // a read error was shown; the command ends at the loop
};

// Scans from `startPosition` (0, or where a profile's reading resumes) to
// the log's length at start-up. On a read failure it shows the error (and,
// for the overlong line, writes it to the caller log); in PPE mode the
// session then ends. `profile` is used in profile mode only.
ScanResult scanTransferLog(Door& door, int64_t startPosition = 0,
                           const ProfileLogConsumer* profile = nullptr);

}  // namespace korva::door
