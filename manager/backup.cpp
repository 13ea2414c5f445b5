#include "manager/backup.h"

#include "common/transfer_database.h"
#include "manager/manager_files.h"
#include "manager/manager_run.h"
#include "manager/screen.h"

namespace korva::manager {
namespace {

// A megabyte at a time: the copy of a large database costs its system calls,
// not its bytes, at any smaller size.
constexpr size_t kBackupBuffer = 1 << 20;
// The new backup takes this name first and is renamed over KORVA.BAK once
// complete: until then the last backup stays whole.
constexpr const char* kBackupWorkFile = "KORVABAK.TMP";

}  // namespace

void showBackup(ManagerRun& m, int row) {
  if (m.run.backupOff) return;
  writeAt(m, "Making a backup copy of database (KORVA.BAK)", row, 5, m.palette.label);
  refreshScreen(m);
}

FileFailure backUpDatabase(FileServices& files, int handle) {
  platform::Files& disk = files.files();
  disk.remove(kBackupWorkFile);  // left by a stopped run
  if (disk.link(kDatabaseFile, kBackupWorkFile) != 0) {
    const CopyResult copy =
        copyOpenFile(files, handle, kDatabaseFile, kBackupFile, kBackupWorkFile, kBackupBuffer);
    if (copy.failed == CopySide::kNone) return {};
    if (copy.failed == CopySide::kTarget) return {copy.error, kBackupFile, "write"};
    return {copy.error, kDatabaseFile, "read"};
  }
  files.renameFile(kBackupWorkFile, kBackupFile);
  const int error = files.fileError;
  // A KORVA.BAK that already was this file (a run stopped between its two
  // renames) is left as it was by the rename, and so is the work name.
  disk.remove(kBackupWorkFile);
  files.fileError = error;
  if (error != 0) return {error, kBackupFile, "replace"};
  return {};
}

}  // namespace korva::manager
