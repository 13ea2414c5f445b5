/*
 * Opens the database for one request and sorts a failed open into two outcomes: a sharing
 * violation comes back as -1 after a message to the caller, and other errors end the run. The
 * marker check opens nothing, so an open can still fail after it.
 */
#include "door/profile/database_open.h"

#include "common/program_exit.h"
#include "common/transfer_database.h"
#include "door/io/run_end.h"
#include "door/profile/error_message.h"

namespace korva::door {

bool DatabaseFile::open(CommandContext& door) {
  // Releases a handle left from an earlier request, which the assignment below would otherwise
  // lose.
  close();
  handle_ = openDatabaseFile(door);
  return handle_ >= 0;
}

bool DatabaseFile::beingUpdated(CommandContext& door) {
  const std::string& directory = door.settings.programDir;
  if (!door.files.fileExists(directory + kUpdateMarker)) return false;
  bool held = true;
  if (door.files.files().lockHeld(directory, held) != platform::kOk || held) return true;
  if (!staleMarkerLogged_) door.terminal.log("KORVA.DBM left by a stopped KVDBM: database read");
  staleMarkerLogged_ = true;
  return false;
}

void DatabaseFile::close() {
  if (handle_ >= 0) files_.closeFile(handle_);
  // With -1 back in place a second close does nothing and isOpen turns false.
  handle_ = -1;
}

int openDatabaseFile(CommandContext& door) {
  const std::string path = door.settings.programDir + kDatabaseFile;
  const int handle = door.files.openFile(path, platform::kRead, platform::kDenyNone);
  if (handle >= 0) return handle;
  if (door.files.fileError == platform::kSharingViolation) {
    tellDatabaseBusy(door);
    return -1;
  }
  door.terminal.log(door.terminal.reportFileError(path, door.files.fileError));
  // Unwinds by throwing, so no return value is needed here.
  endRun(RunEnd::kFailed, kExitFailed);
}

void tellDatabaseBusy(CommandContext& door) {
  showErrorMessage(door.terminal, "The database is being updated.  Try again in a few minutes.");
  door.terminal.holdForReading();
}

}  // namespace korva::door
