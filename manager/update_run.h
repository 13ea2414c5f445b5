// The file work of one /UPDATE run once the log and KORVA.DAT are open: where
// reading starts, the walk over the log, and the one replacement of the
// database at the end. The dialogue and the screen are runUpdate's.
#pragma once

#include <cstdint>
#include <string>

#include "common/database_rewrite.h"
#include "common/transfer_database.h"
#include "manager/update_engine.h"
#include "manager/update_progress.h"
#include "manager/update_read.h"

namespace korva {
class FileServices;
}  // namespace korva

namespace korva::manager {

// Where reading starts, and whether every line read counts.
struct LogStart {
  int64_t position = 0;
  bool afterCountedLog = false;  // at the end of the log already counted
};

// A database that existed resumes at its logOffset, with either database
// type, when its fingerprint shows that the log before it is the log it
// counted; every line after it is new. A database without a fingerprint
// (written by an older version) resumes there with database type 3 when the
// log's first line is older than the last transfer counted and the log has
// not shrunk below that offset. Otherwise the log is read from its start
// and the date and time test skips what was counted. The log is left at
// the returned position.
LogStart resumePosition(FileServices& files, int logHandle, int64_t logLength,
                        const DatabaseHeader& header, bool existed, int databaseType);

// Reads the log as `reading` says into `engine` (update_read.h): kDone,
// `countedEnd` then being where the log's last complete line ends; kFailed
// when a read fails (fileError tells why); kStopped once a stop signal
// came.
StretchRead readTransferLog(const LogReading& reading, UpdateEngine& engine,
                            UpdateProgress& progress, int64_t& countedEnd);

// Leaves the run's result in `datName`: with records to change, through a
// rewrite by way of `tmpName`; with nothing but the header to change, by
// writing the header (rewriteHeader). The header's logOffset becomes
// `countedEnd` with the fingerprint of the open log up to there. With
// `backup`, KORVA.BAK becomes the database as it was (backUpDatabase) right
// before the result replaces it. The database handle is closed either way
// (set to -1).
//
// With `damaged`, the rewrite also tests the stored records for the grouping
// fault (GroupingCheck) as it reads them: a fault abandons it, so that
// `datName` stays as it was, and sets *damaged. The header alone is written
// untested: a caller that passes `damaged` tests the database itself first
// when engine.changesRecords() is false.
FileFailure commitUpdate(FileServices& files, int& datHandle, int logHandle,
                         const std::string& datName, const std::string& logName,
                         const std::string& tmpName, const DatabaseHeader& header,
                         UpdateEngine& engine, int64_t countedEnd, UpdateProgress& progress,
                         bool backup, bool* damaged = nullptr);

}  // namespace korva::manager
