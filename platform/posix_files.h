// The file services on POSIX: DOS paths through a DosPathMap, sharing modes
// through ShareLock, errno turned into DOS error numbers. Handles count up
// from 5 and are not the descriptors. Only plain files are opened: a named
// pipe, a device or a directory is refused with 75 without blocking. A
// rename syncs its directory. lockExclusive uses flock(), which no share
// lock (open-file-description record locks) interferes with, and beside it
// an open-file-description read lock on a byte far past any data, which
// lockHeld asks about with F_OFD_GETLK: flock() has no question that does
// not take the lock.
#pragma once

#include <map>

#include "platform/dos_path_map.h"
#include "platform/files.h"
#include "platform/share_locks.h"

namespace korva::platform {

// Gives the file `replacement` the owner, group and permission bits of the
// plain file `replaced`, when that exists: the mode always, the owner when
// the program may (root), else the group when the program's user is in it.
// A replacement with other names (a hard link) is left alone. Nothing is
// reported; what cannot be given stays as it was made.
void keepOwnerAndMode(const std::string& replaced, const std::string& replacement);

class PosixFiles : public Files {
 public:
  explicit PosixFiles(DosPathMap paths) : paths_(std::move(paths)) {}
  ~PosixFiles() override;

  int open(const std::string& path, int access, int share, int& handle) override;
  int create(const std::string& path) override;
  int close(int handle) override;
  int read(int handle, char* data, size_t size, size_t& done) override;
  int readAt(int handle, int64_t offset, char* data, size_t size, size_t& done) override;
  int write(int handle, const char* data, size_t size, size_t& done) override;
  int seek(int handle, int64_t offset) override;
  int position(int handle, int64_t& offset) override;
  int length(int handle, int64_t& size) override;
  int flush(int handle) override;
  int truncate(int handle, int64_t size) override;
  int remove(const std::string& path) override;
  int rename(const std::string& from, const std::string& to) override;
  int link(const std::string& from, const std::string& to) override;
  int linkCount(int handle, int& count) override;
  int lockExclusive(const std::string& path, int& handle) override;
  int lockHeld(const std::string& path, bool& held) override;
  int list(const std::string& spec, std::vector<DirEntry>& found) override;
  int listNames(const std::string& spec, std::vector<DirEntry>& found) override;
  bool isDirectory(const std::string& path) override;
  int modifiedTime(const std::string& path, std::time_t& when) override;
  int setModifiedTime(const std::string& path, std::time_t when) override;
  int freeSpace(const std::string& path, int64_t& bytes) override;
  std::string nativePath(const std::string& path) override;

 private:
  int readDirectory(const std::string& spec, std::vector<DirEntry>& found, bool details);
  struct Open {
    int fd = -1;
    ShareRights rights;
    ShareLock lock;
  };
  Open* find(int handle);

  DosPathMap paths_;
  std::map<int, Open> open_;
  int nextHandle_ = 5;  // 0-4 are the standard devices
};

}  // namespace korva::platform
