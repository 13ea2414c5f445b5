#include "manager/backup.h"

#include "common/transfer_database.h"
#include "manager/common_exit.h"
#include "manager/database_refusal.h"
#include "manager/lock_retry.h"
#include "manager/manager.h"
#include "manager/manager_files.h"
#include "manager/screen.h"

namespace korva::manager {
namespace {

// A megabyte at a time: the copy of a large database costs its system calls,
// not its bytes, at any smaller size.
constexpr size_t kBackupBuffer = 1 << 20;
// The new backup is written under this name and renamed over KORVA.BAK once
// complete: until then the last backup stays whole.
constexpr const char* kBackupWorkFile = "KORVABAK.TMP";

}  // namespace

void makeBackup(Manager& m, int row) {
  if (m.run.backupOff) return;
  refuseDamagedDatabaseFile(m);  // a damaged database must not replace the last good copy
  writeAt(m, "Making a backup copy of database (KORVA.BAK)", row, 5, m.palette.label);
  refreshScreen(m);
  FileServices& files = m.files;

  CopyResult result = copyFile(files, kDatabaseFile, kBackupFile, kBackupWorkFile, kBackupBuffer);
  if (result.failed == CopySide::kSource && result.error == platform::kSharingViolation) {
    // A door holds the database: wait for it, then copy from the handle the
    // wait got, so no door can slip in between.
    const int handle = lockRetry(m);
    if (handle < 0) exitWithFileError(m, files.fileError, kDatabaseFile);
    result =
        copyOpenFile(files, handle, kDatabaseFile, kBackupFile, kBackupWorkFile, kBackupBuffer);
    files.closeFile(handle);
  }
  if (result.failed == CopySide::kNone) return;
  if (result.failed == CopySide::kTarget) exitWithFileError(m, result.error, kBackupFile, "write");
  exitWithFileError(m, result.error, kDatabaseFile, "read");
}

}  // namespace korva::manager
