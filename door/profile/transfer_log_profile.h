// What the host's transfer log adds to a profile: the part of the log that
// the database does not count yet, counted by the rules of the database
// update, so that a profile tells the same story whichever database type the
// board uses: the log alone (type 1), the database after an update of the
// whole log (type 2), or the database after an update of a first part of the
// log, with the rest of it (type 3).
#pragma once

#include <cstdint>

#include "common/file_services.h"
#include "common/transfer_database.h"
#include "common/transfer_line.h"
#include "door/profile/door_modes.h"
#include "door/profile/profile_values.h"

namespace korva::door {

// Where a profile starts reading a log of `logLength` bytes, and whether
// every line from there counts: where the next update would start, and what
// it would count. With the log-and-database type: at the database's offset,
// every line after it new, when the header's fingerprint shows that the log
// before it is the log counted; without a fingerprint (a database of an
// older version), at the offset when the log's first line is older than the
// newest transfer the database counts and the log still reaches the offset,
// the date test passing over what was counted. Otherwise (a log started
// afresh, or trimmed at its head), and with the log alone, at the start.
// Leaves the log's position anywhere.
struct ProfileLogStart {
  int64_t position = 0;
  bool everyLine = false;
};
ProfileLogStart profileLogStart(FileServices& files, int logHandle, int64_t logLength,
                                DatabaseUse database, const DatabaseHeader& header);

// The newest transfer the database counts (from `header`; a header of zeros
// without a database). The lines read from the start position count from the
// first one newer than it on, or all of them while nothing is counted yet.
class CountedHistory {
 public:
  explicit CountedHistory(const DatabaseHeader& header)
      : lastDay_(header.lastTransferDate), lastSeconds_(header.lastTransferTime) {}

  bool isUncounted(const TransferLine& line) const {
    return lastDay_ < 1 || line.day > lastDay_ ||
           (line.day == lastDay_ && line.seconds > lastSeconds_);
  }

 private:
  int16_t lastDay_;
  int32_t lastSeconds_;
};

// One counted transfer of the profiled file, in log order. An upload names
// the uploader (the user name cut to the 25 bytes a record holds) and the
// upload date, and restarts the counts; a download adds one, up to the
// largest count a record holds, and moves the last download.
void takeTransfer(ProfileValues& values, const TransferLine& line);

// The first and last dates of the profile: the database's, or where the
// database has none yet, the first well-formed line read; and the newer of
// the database's last transfer and the newest line read. Days of 0 are
// none.
void takeLogDates(ProfileValues& values, const DatabaseHeader& header, int16_t firstLineDay,
                  int16_t lastLineDay);

}  // namespace korva::door
