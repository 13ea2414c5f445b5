/*
 * Gets a command from no file at all to an open KORVA.DAT with an accepted header. A command first
 * takes a handle from openDatabaseOrEnd, then passes it to one of the two header readers. A
 * failure ends the run on the spot and comes back as the end inside OrEnd, so the caller has only
 * to test ended() and return it. Once a header reader has ended the run, the handle is already
 * closed.
 */
#include "manager/database_open.h"

#include "common/program_exit.h"
#include "common/transfer_database.h"
#include "manager/common_exit.h"
#include "manager/database_refusal.h"
#include "manager/failure_lines.h"
#include "manager/lock_retry.h"
#include "manager/manager_run.h"

namespace korva::manager {

RunEnd exitDatabaseNotFound(ManagerRun& m) {
  const std::string text = "KORVA.DAT not found.   Create with KVDBM.";
  return exitWithMessage(m, text, kExitFailed, notFoundLine(m, text));
}

OrEnd<int> openDatabaseOrEnd(ManagerRun& m, platform::Access access) {
  int handle = m.files.openFile(kDatabaseFile, access, platform::kCompatibility);
  // Only a sharing violation is worth waiting for; other errors go straight to the messages below.
  // An end from lockRetry is passed on unchanged.
  if (handle < 0 && m.files.fileError == platform::kSharingViolation) {
    const OrEnd<int> retried = lockRetry(m);
    if (retried.ended()) return retried;
    handle = *retried;
  }
  if (handle >= 0) return handle;
  if (m.files.fileError == platform::kFileNotFound) return exitDatabaseNotFound(m);
  return exitWithFileError(m, m.files.fileError, kDatabaseFile);
}

OrEnd<DatabaseHeader> readCheckedHeader(ManagerRun& m, int handle) {
  const OrEnd<DatabaseHeader> header = readHeaderForOwnCheck(m, handle);
  if (header.ended()) return header;
  // refuseDamagedDatabase closes the handle itself when it ends the run, so closing it here would
  // be a second close.
  if (Ending end = refuseDamagedDatabase(m, handle, *header)) return *end;
  return header;
}

OrEnd<DatabaseHeader> readHeaderForOwnCheck(ManagerRun& m, int handle) {
  // Tested before the read, so that an empty file is reported as a missing database and not as a
  // read error.
  if (m.files.fileLength(handle) == 0) {
    m.files.closeFile(handle);
    return exitDatabaseNotFound(m);
  }
  DatabaseHeader header;
  if (!readDatabaseHeader(m.files, handle, header)) {
    // Saved first, because closeFile is a file operation too and may change fileError.
    const int code = m.files.fileError;
    m.files.closeFile(handle);
    return exitWithFileError(m, code, kDatabaseFile, "read");
  }
  if (!header.valid()) {
    m.files.closeFile(handle);
    return exitWithMessage(m, "KORVA.DAT is from OLD BETA - Contact VESK.", kExitRefused);
  }
  return header;
}

}  // namespace korva::manager
