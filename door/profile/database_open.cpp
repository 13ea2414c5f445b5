#include "door/profile/database_open.h"

#include "common/program_exit.h"
#include "common/transfer_database.h"
#include "door/profile/error_message.h"
#include "door/session/session_end.h"

namespace korva::door {

int openDatabaseFile(Door& door) {
  Session& s = door.session;
  const std::string path = s.programDir + kDatabaseFile;
  const int handle = door.files.openFile(path, platform::kRead, platform::kDenyNone);
  if (handle >= 0) return handle;
  if (door.files.fileError == platform::kSharingViolation) {
    tellDatabaseBusy(door);
    return -1;
  }
  door.terminal.log(door.terminal.reportFileError(path, door.files.fileError));
  abortSession(door, kExitFailed);
}

void tellDatabaseBusy(Door& door) {
  showErrorMessage(door, "The database is being updated.  Try again in a few minutes.");
  door.profile.selectedFile.clear();
  door.session.directProfile = false;
  door.session.pauseBeforeMenu = true;
}

}  // namespace korva::door
