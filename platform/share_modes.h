// The sharing rules between open handles of one file, as DOS's file sharing
// applies them. Both the in-memory and the POSIX files use these rules.
//
// Compatibility mode is read as deny-write for a read-only open and as
// deny-all for an open that writes: the manager's compatibility read/write
// open of the database then conflicts with a door's deny-none reader either
// way round, while any number of readers may share the file.
#pragma once

namespace korva::platform {

struct ShareRights {
  bool reads = false;
  bool writes = false;
  bool deniesRead = false;
  bool deniesWrite = false;
};

// The rights an open with `access` (0-2) and `share` (0-4) holds and denies.
// Values out of range are the caller's 82 and must be refused before.
ShareRights shareRights(int access, int share);
bool validAccessAndShare(int access, int share);
// True when two opens of one file cannot both stand.
bool sharesConflict(const ShareRights& a, const ShareRights& b);

}  // namespace korva::platform
