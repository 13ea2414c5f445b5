// DOS sharing modes between processes, with open-file-description locks.
//
// Each open handle holds shared (read) locks on four bytes far past any real
// data: one each for "reads", "writes", "denies read" and "denies write".
// An open first takes its own bytes, then tests with F_OFD_GETLK whether
// another open file holds a byte that conflicts with it; if so it lets go
// and the open fails with 86. Two opens racing each other may both fail,
// never both succeed.
//
// Open-file-description locks (F_OFD_SETLK) rather than classic fcntl
// record locks, because record locks belong to the process: they never
// conflict within one process and closing any descriptor of the file drops
// them all. flock() has only shared and exclusive, too few for the four
// rights. OFD locks belong to the open file, so two handles in one process
// conflict as they would under DOS, and the kernel drops them when the
// handle is closed or the process dies.
//
// Locks are taken on a second descriptor opened read-only on the same file
// when the handle itself cannot read (a read lock needs read access). Where
// the file system refuses such locks the open goes ahead unshared.
#pragma once

#include "platform/share_modes.h"

namespace korva::platform {

class ShareLock {
 public:
  ShareLock() = default;
  ShareLock(const ShareLock&) = delete;
  ShareLock& operator=(const ShareLock&) = delete;
  ShareLock(ShareLock&& other) noexcept;
  ShareLock& operator=(ShareLock&& other) noexcept;
  ~ShareLock() { release(); }

  // Takes `rights` on the file open on `fd` (which stays the caller's);
  // `fdReads` tells whether fd is open for reading. Returns 0, or 86 when
  // another open of the file conflicts.
  int acquire(int fd, bool fdReads, const ShareRights& rights);
  void release();

 private:
  int lockFd_ = -1;
  bool ownsLockFd_ = false;
  bool held_ = false;
};

}  // namespace korva::platform
