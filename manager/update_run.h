// The file work of one /UPDATE run once the log and KORVA.DAT are open: where
// reading starts, the walk over the log, and the one replacement of the
// database at the end. The dialogue and the screen are runUpdate's.
#pragma once

#include <cstdint>
#include <string>

#include "common/config_record.h"
#include "common/database_rewrite.h"
#include "common/transfer_database.h"
#include "manager/update_engine.h"
#include "manager/update_progress.h"
#include "manager/update_read.h"

namespace korva {
class FileServices;
}  // namespace korva

namespace korva::platform {
class StopSignals;
}  // namespace korva::platform

namespace korva::manager {

// Where reading starts, and whether every line read counts.
struct LogStart {
  int64_t position = 0;
  bool afterCountedLog = false;  // at the end of the log already counted
};

// A database that existed resumes at its logOffset, with either database
// type, when its fingerprint shows that the log before it is the log it
// counted; every line after it is new. A database without a fingerprint
// (written by an older version) resumes there with kDatabaseAndLog when the
// log's first line is older than the last transfer counted and the log has
// not shrunk below that offset. Otherwise the log is read from its start
// and the date and time test skips what was counted. The log is left at
// the returned position.
LogStart resumePosition(FileServices& files, int logHandle, int64_t logLength,
                        const DatabaseHeader& header, bool existed, DatabaseType databaseType);

// Reads the log as `reading` says into `engine` (update_read.h), in
// stretches and, where a stretch cannot be cut, chunk by chunk: kDone,
// `countedEnd` then being where the log's last complete line ends; kFailed
// when a read fails (fileError tells why); kStopped once a stop signal came.
StretchRead foldTransferLog(const LogReading& reading, UpdateEngine& engine,
                            UpdateProgress& progress, int64_t& countedEnd);

// What one update commits, beside the engine's result: the open log (its
// fingerprint is stamped into the header), the names of the database, the
// log and the work file, where the counted log ends, and whether KORVA.BAK
// is made and the stored records tested.
struct UpdateCommit {
  int logHandle = -1;
  std::string databaseName;
  std::string logName;
  std::string workName;
  int64_t countedEnd = 0;
  bool backup = false;
  bool testGrouping = false;
  // Asked between the rewrite's blocks: once one came, the rewrite stops.
  const platform::StopSignals* stops = nullptr;
};

struct CommitResult {
  FileFailure failure;
  bool damaged = false;  // the grouping test found a fault: nothing was written
  bool stopped = false;  // a stop signal came: nothing was written
};

// Leaves the run's result in `commit.databaseName`: with records to change,
// through a rewrite by way of `commit.workName`; with nothing but the header
// to change, by writing the header (rewriteHeader). The header's logOffset
// becomes `commit.countedEnd` with the fingerprint of the open log up to
// there. With `commit.backup`, KORVA.BAK becomes the database as it was
// (backUpDatabase) right before the result replaces it. The database handle
// is closed either way (set to -1). `header` is the database's as it was read.
//
// With `commit.testGrouping`, the rewrite also tests the stored records for
// the grouping fault (GroupingCheck) as it reads them: a fault abandons it,
// so that the database stays as it was, and sets `damaged`. The header alone
// is written untested: a caller that asks for the test tests the database
// itself first when engine.changesRecords() is false. A stop signal (with
// `commit.stops`) abandons the rewrite the same way and sets `stopped`.
CommitResult commitUpdate(FileServices& files, int& datHandle, const DatabaseHeader& header,
                          const UpdateCommit& commit, UpdateEngine& engine,
                          UpdateProgress& progress);

}  // namespace korva::manager
