#include "manager/database_open.h"

#include "common/program_exit.h"
#include "common/transfer_database.h"
#include "manager/common_exit.h"
#include "manager/database_refusal.h"
#include "manager/failure_lines.h"
#include "manager/lock_retry.h"
#include "manager/manager.h"

namespace korva::manager {

void exitDatabaseNotFound(Manager& m) {
  const std::string text = "KORVA.DAT not found.   Create with KVDBM.";
  exitWithMessage(m, text, kExitFailed, notFoundLine(m, text));
}

int openDatabase(Manager& m, platform::Access access) {
  int handle = m.files.openFile(kDatabaseFile, access, platform::kCompatibility);
  if (handle < 0 && m.files.fileError == platform::kSharingViolation) handle = lockRetry(m);
  if (handle >= 0) return handle;
  if (m.files.fileError == platform::kFileNotFound) exitDatabaseNotFound(m);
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
    exitDatabaseNotFound(m);
  }
  DatabaseHeader header;
  if (!readDatabaseHeader(m.files, handle, header)) {
    const int code = m.files.fileError;
    m.files.closeFile(handle);
    exitWithFileError(m, code, kDatabaseFile, "read");
  }
  if (!header.valid()) {
    m.files.closeFile(handle);
    exitWithMessage(m, "KORVA.DAT is from OLD BETA - Contact VESK.", kExitRefused);
  }
  return header;
}

}  // namespace korva::manager
