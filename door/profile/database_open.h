// KORVA.DAT as the door opens it: read-only and denying nothing, so that
// doors read it beside each other, while the manager's compatibility open
// (86 as long as it works on the file) keeps them out.
#pragma once

#include "door/profile/command_context.h"

namespace korva::door {

// The program directory's KORVA.DAT for the read of a request: opened, read,
// and closed before the door waits for the caller again, so a caller
// sitting at a prompt never holds up the manager. The session end closes a
// request's file that is still open.
class DatabaseFile {
 public:
  explicit DatabaseFile(FileServices& files) : files_(files) {}
  DatabaseFile(const DatabaseFile&) = delete;
  DatabaseFile& operator=(const DatabaseFile&) = delete;

  // False when the manager holds it: the caller has been told so
  // (tellDatabaseBusy). Any other failure is reported with the path and
  // ends the run.
  bool open(CommandContext& door);
  // Whether a kvdbm is at work on the database: its marker KORVA.DBM stands
  // in the program directory and a kvdbm holds that directory's lock, which
  // it takes before it makes the marker and keeps until its process ends.
  // A marker that no kvdbm holds was left by one that was killed or lost
  // its power: it is stale, the database (which a rewrite always leaves
  // whole) is read, and the caller log says so once a session. Where the
  // file system cannot tell, the marker is taken at its word. The question
  // takes no lock, so it never stops a kvdbm that starts meanwhile.
  bool beingUpdated(CommandContext& door);
  void close();
  bool isOpen() const { return handle_ >= 0; }
  int handle() const { return handle_; }

 private:
  FileServices& files_;
  int handle_ = -1;
  bool staleMarkerLogged_ = false;
};

// Opens KORVA.DAT for one read; -1 when the manager holds it (the caller
// has been told). Any other failure is reported and ends the run.
int openDatabaseFile(CommandContext& door);

// "The database is being updated.  Try again in a few minutes." in red with
// the bell, after an empty line; the caller reads it before the menu.
void tellDatabaseBusy(CommandContext& door);

}  // namespace korva::door
