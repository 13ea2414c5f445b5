// One scan of the host's transfer log (kept open for the run in
// door.session.transferLogHandle) for door.session.requestKind and
// door.commands.searchText.
//
// Listing requests (Zippy, the caller's own transfers) show every selected
// line as a listing row and stop when the caller answers "N" at a "More?"
// prompt. A profile hands its lines to the consumer below instead.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "door/door.h"
#include "door/profile/transfer_log_lines.h"

namespace korva::door {

// What a profile takes from the log. Every member may be left empty.
struct ProfileLogConsumer {
  // Date and time fields of the first line read; true skips the rest of the
  // log (door.commands.logSkipped is then set).
  std::function<bool(const std::string& date, const std::string& time)> firstLine;
  // A line whose file name field equals the search text, in log order.
  std::function<void(const LogFields& line)> transferLine;
  // Date field of the log's last line, when the log was read to its end.
  std::function<void(const std::string& date)> lastLineDate;
};

enum class ScanResult {
  kDone,    // read to the end, skipped or stopped by the caller
  kFailed,  // a read error was shown; the command ends at the loop
};

// Scans from `startPosition` (0, or the database's resume offset for a
// profile) to the log's length at start-up. On a read failure it shows the
// error (and, for the overlong line, writes it to the caller log); in PPE
// mode the session then ends. `profile` is used in profile mode only.
ScanResult scanTransferLog(Door& door, int64_t startPosition = 0,
                           const ProfileLogConsumer* profile = nullptr);

}  // namespace korva::door
