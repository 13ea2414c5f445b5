/*
 * Hands a command KORVA.DAT as an open handle and a header fit to work from. openDatabase supplies
 * the handle that both header readers take, and readCheckedHeader adds the grouping test to what
 * readHeaderForOwnCheck does. Failures leave by a throw, with the handle closed first where one
 * was open.
 */
#include "manager/database_open.h"

#include "common/program_exit.h"
#include "common/transfer_database.h"
#include "manager/common_exit.h"
#include "manager/database_refusal.h"
#include "manager/lock_retry.h"
#include "manager/manager.h"

namespace korva::manager {

int openDatabase(Manager& m) {
  int handle = m.files.openFile(kDatabaseFile, platform::kReadWrite, platform::kCompatibility);
  // Only a sharing violation is waited out; other errors go straight to the tests below.
  if (handle < 0 && m.files.fileError == platform::kSharingViolation) handle = lockRetry(m);
  if (handle >= 0) return handle;
  if (m.files.fileError == platform::kFileNotFound) {
    exitWithMessage(m, "KORVA.DAT not found.   Create with KVDBM.");
  }
  exitWithFileError(m, m.files.fileError, kDatabaseFile);
}

DatabaseHeader readCheckedHeader(Manager& m, int handle) {
  const DatabaseHeader header = readHeaderForOwnCheck(m, handle);
  refuseDamagedDatabase(m, handle, header);
  return header;
}

DatabaseHeader readHeaderForOwnCheck(Manager& m, int handle) {
  if (m.files.fileLength(handle) == 0) {
    m.files.closeFile(handle);
    exitWithMessage(m, "KORVA.DAT not found.   Create with KVDBM.");
  }
  DatabaseHeader header;
  if (!readDatabaseHeader(m.files, handle, header)) {
    // Saved first, because closeFile sets fileError too.
    const int code = m.files.fileError;
    m.files.closeFile(handle);
    exitWithFileError(m, code, kDatabaseFile);
  }
  if (!header.valid()) {
    m.files.closeFile(handle);
    exitWithMessage(m, "KORVA.DAT is from OLD BETA - Contact VESK.", kExitRefused);
  }
  return header;
}

}  // namespace korva::manager
