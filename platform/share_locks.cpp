#include "platform/share_locks.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "platform/files.h"

namespace korva::platform {
namespace {

// Far past any file the programs write, so the locks never meet real data.
constexpr off_t kLockBase = 0x7FFFFFFF00000000LL;
enum LockByte : off_t { kReads = 0, kWrites = 1, kDeniesRead = 2, kDeniesWrite = 3 };

struct flock lockOn(LockByte byte, short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = kLockBase + byte;
  fl.l_len = 1;
  return fl;
}

// 1 when another open file holds `byte`, 0 when none, -1 when the file
// system cannot tell.
int heldElsewhere(int fd, LockByte byte) {
  struct flock fl = lockOn(byte, F_WRLCK);
  if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return -1;
  return fl.l_type == F_UNLCK ? 0 : 1;
}

bool take(int fd, LockByte byte) {
  struct flock fl = lockOn(byte, F_RDLCK);
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

}  // namespace

ShareLock::ShareLock(ShareLock&& other) noexcept
    : lockFd_(std::exchange(other.lockFd_, -1)),
      ownsLockFd_(std::exchange(other.ownsLockFd_, false)),
      held_(std::exchange(other.held_, false)) {}

ShareLock& ShareLock::operator=(ShareLock&& other) noexcept {
  if (this != &other) {
    release();
    lockFd_ = std::exchange(other.lockFd_, -1);
    ownsLockFd_ = std::exchange(other.ownsLockFd_, false);
    held_ = std::exchange(other.held_, false);
  }
  return *this;
}

int ShareLock::acquire(int fd, bool fdReads, const ShareRights& rights) {
  release();
  lockFd_ = fd;
  if (!fdReads) {
    // The same file, through /proc so that a rename in between cannot swap it.
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    lockFd_ = ::open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (lockFd_ < 0) return kOk;  // no read permission: unshared
    ownsLockFd_ = true;
  }
  const std::pair<bool, LockByte> mine[] = {{rights.reads, kReads},
                                            {rights.writes, kWrites},
                                            {rights.deniesRead, kDeniesRead},
                                            {rights.deniesWrite, kDeniesWrite}};
  held_ = true;
  for (const auto& [wanted, byte] : mine) {
    // Shared locks never conflict with each other, so a refusal means the
    // file system has no such locks.
    if (wanted && !take(lockFd_, byte)) {
      release();
      return kOk;
    }
  }
  // What this open does against what the others hold.
  const std::pair<bool, LockByte> against[] = {{rights.reads, kDeniesRead},
                                               {rights.writes, kDeniesWrite},
                                               {rights.deniesRead, kReads},
                                               {rights.deniesWrite, kWrites}};
  for (const auto& [wanted, byte] : against) {
    if (wanted && heldElsewhere(lockFd_, byte) == 1) {
      release();
      return kSharingViolation;
    }
  }
  return kOk;
}

void ShareLock::release() {
  if (lockFd_ >= 0 && held_ && !ownsLockFd_) {
    for (LockByte byte : {kReads, kWrites, kDeniesRead, kDeniesWrite}) {
      struct flock fl = lockOn(byte, F_UNLCK);
      ::fcntl(lockFd_, F_OFD_SETLK, &fl);
    }
  }
  if (ownsLockFd_ && lockFd_ >= 0) ::close(lockFd_);
  lockFd_ = -1;
  ownsLockFd_ = false;
  held_ = false;
}

}  // namespace korva::platform
