#include "platform/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/errno_map.h"
#include "platform/wildcard_match.h"

namespace korva::platform {
namespace {

int lastError(const std::string& native) { return dosErrorFromErrno(errno, native); }

// The byte whose read lock shows that lockExclusive is held: far past any
// data, and beside the bytes of the share locks (share_locks.cpp).
constexpr off_t kHeldByte = 0x7FFFFFFF00000010LL;

struct flock heldByte(short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = kHeldByte;
  fl.l_len = 1;
  return fl;
}

constexpr int kNotAPlainFile = -2;

// Opens a file that must be a plain one. The open never blocks: a named pipe
// or a device where a file is expected (a FIFO with no writer, a tty) would
// otherwise hold the program for ever; such a thing, or a directory, is
// refused (kNotAPlainFile) before anything is read from it. The descriptor
// is left blocking again. -1 with errno on a failed open.
int openPlainFile(const std::string& native, int flags) {
  // A directory cannot be opened for writing at all (EISDIR); it is refused
  // as the non-file it is, like a directory opened to be read.
  struct stat before {};
  if ((flags & O_ACCMODE) != O_RDONLY && ::stat(native.c_str(), &before) == 0 &&
      S_ISDIR(before.st_mode))
    return kNotAPlainFile;
  const int fd = ::open(native.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  // ENXIO: a pipe opened to write with no reader, a device that is not there.
  if (fd < 0) return errno == ENXIO ? kNotAPlainFile : -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return kNotAPlainFile;
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return fd;
}

// Makes a rename in `dir` durable: without it a power loss can bring back
// the old name's file. File systems that cannot sync a directory say so
// with EINVAL; there is nothing more to do there.
int syncDirectory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return kOk;  // no directory to sync: the rename itself stands
  int result = kOk;
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) result = dosErrorFromErrno(errno, dir);
  ::close(fd);
  return result;
}

std::string directoryOf(const std::string& native) {
  const size_t slash = native.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : native.substr(0, slash);
}

DirEntry entryOf(const std::string& name, const struct stat& st) {
  DirEntry entry;
  entry.name = name;
  entry.directory = S_ISDIR(st.st_mode);
  entry.size = entry.directory ? 0 : st.st_size;
  entry.modified = st.st_mtime;
  return entry;
}

}  // namespace

PosixFiles::~PosixFiles() {
  for (auto& [handle, file] : open_) {
    file.lock.release();  // before the descriptor number can be reused
    ::close(file.fd);
  }
}

PosixFiles::Open* PosixFiles::find(int handle) {
  auto it = open_.find(handle);
  return it == open_.end() ? nullptr : &it->second;
}

int PosixFiles::open(const std::string& path, int access, int share, int& handle) {
  handle = -1;
  if (!validAccessAndShare(access, share)) return kBadAccessOrShare;
  std::string native;
  if (int err = paths_.map(path, native)) return err;
  const int flags = access == kRead ? O_RDONLY : access == kWrite ? O_WRONLY : O_RDWR;
  int fd = openPlainFile(native, flags);
  if (fd < 0) return fd == kNotAPlainFile ? kAccessDenied : lastError(native);
  Open file;
  file.fd = fd;
  file.rights = shareRights(access, share);
  if (int err = file.lock.acquire(fd, file.rights.reads, file.rights)) {
    ::close(fd);
    return err;
  }
  handle = nextHandle_++;
  open_.emplace(handle, std::move(file));
  return kOk;
}

int PosixFiles::create(const std::string& path) {
  std::string native;
  if (int err = paths_.map(path, native)) return err;
  int fd = openPlainFile(native, O_WRONLY | O_CREAT);
  if (fd < 0) return fd == kNotAPlainFile ? kAccessDenied : lastError(native);
  // Truncating is writing: it waits for no one, but it must not cut a file
  // that another handle holds under a sharing mode that denies it.
  int result = kOk;
  {
    ShareLock lock;
    result = lock.acquire(fd, false, shareRights(kReadWrite, kCompatibility));
    if (result == kOk && ::ftruncate(fd, 0) != 0) result = lastError(native);
  }
  ::close(fd);
  return result;
}

int PosixFiles::close(int handle) {
  auto it = open_.find(handle);
  if (it == open_.end()) return kBadHandle;
  it->second.lock.release();
  int fd = it->second.fd;
  open_.erase(it);
  return ::close(fd) == 0 ? kOk : lastError("");
}

int PosixFiles::read(int handle, char* data, size_t size, size_t& done) {
  done = 0;
  Open* file = find(handle);
  if (file == nullptr) return kBadHandle;
  if (!file->rights.reads) return kAccessDenied;
  for (;;) {
    ssize_t n = ::read(file->fd, data, size);
    if (n >= 0) {
      done = static_cast<size_t>(n);
      return kOk;
    }
    if (errno != EINTR) return lastError("");
  }
}

int PosixFiles::readAt(int handle, int64_t offset, char* data, size_t size, size_t& done) {
  done = 0;
  Open* file = find(handle);
  if (file == nullptr) return kBadHandle;
  if (!file->rights.reads) return kAccessDenied;
  if (offset < 0) return kOtherError;
  for (;;) {
    ssize_t n = ::pread(file->fd, data, size, static_cast<off_t>(offset));
    if (n >= 0) {
      done = static_cast<size_t>(n);
      return kOk;
    }
    if (errno != EINTR) return lastError("");
  }
}

int PosixFiles::write(int handle, const char* data, size_t size, size_t& done) {
  done = 0;
  Open* file = find(handle);
  if (file == nullptr) return kBadHandle;
  if (!file->rights.writes) return kAccessDenied;
  while (done < size) {
    ssize_t n = ::write(file->fd, data + done, size - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n == 0) {
      return kDiskFull;
    } else if (errno != EINTR) {
      return lastError("");
    }
  }
  return kOk;
}

int PosixFiles::seek(int handle, int64_t offset) {
  Open* file = find(handle);
  if (file == nullptr) return kBadHandle;
  if (offset < 0) return kOtherError;
  return ::lseek(file->fd, static_cast<off_t>(offset), SEEK_SET) < 0 ? lastError("") : kOk;
}

int PosixFiles::position(int handle, int64_t& offset) {
  Open* file = find(handle);
  if (file == nullptr) return kBadHandle;
  off_t at = ::lseek(file->fd, 0, SEEK_CUR);
  if (at < 0) return lastError("");
  offset = at;
  return kOk;
}

int PosixFiles::length(int handle, int64_t& size) {
  Open* file = find(handle);
  if (file == nullptr) return kBadHandle;
  struct stat st {};
  if (::fstat(file->fd, &st) != 0) return lastError("");
  size = st.st_size;
  return kOk;
}

int PosixFiles::flush(int handle) {
  Open* file = find(handle);
  if (file == nullptr) return kBadHandle;
  if (!file->rights.writes) return kOk;
  return ::fsync(file->fd) == 0 ? kOk : lastError("");
}

int PosixFiles::truncate(int handle, int64_t size) {
  Open* file = find(handle);
  if (file == nullptr) return kBadHandle;
  if (!file->rights.writes) return kAccessDenied;
  return ::ftruncate(file->fd, static_cast<off_t>(size)) == 0 ? kOk : lastError("");
}

int PosixFiles::remove(const std::string& path) {
  std::string native;
  if (int err = paths_.map(path, native)) return err;
  struct stat st {};
  if (::lstat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return kAccessDenied;
  return ::unlink(native.c_str()) == 0 ? kOk : lastError(native);
}

void keepOwnerAndMode(const std::string& replaced, const std::string& replacement) {
  struct stat old {};
  if (::stat(replaced.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return;
  struct stat now {};
  // A second name of another file (KORVA.BAK linked to KORVA.DAT) is that
  // file: its owner and mode are not this name's to change.
  if (::stat(replacement.c_str(), &now) != 0 || now.st_nlink > 1) return;
  if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
    if (::chown(replacement.c_str(), old.st_uid, old.st_gid) != 0) {
      int ignored = ::chown(replacement.c_str(), static_cast<uid_t>(-1), old.st_gid);
      (void)ignored;
    }
  }
  // After the owner: a change of owner takes away set-ID bits.
  if ((now.st_mode & 07777) != (old.st_mode & 07777) || now.st_uid != old.st_uid) {
    int ignored = ::chmod(replacement.c_str(), old.st_mode & 07777);
    (void)ignored;
  }
}

int PosixFiles::rename(const std::string& from, const std::string& to) {
  std::string nativeFrom, nativeTo;
  if (int err = paths_.map(from, nativeFrom)) return err;
  if (int err = paths_.map(to, nativeTo)) return err;
  struct stat st {};
  if (::lstat(nativeFrom.c_str(), &st) != 0) return lastError(nativeFrom);
  if (::stat(nativeTo.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return kAccessDenied;
  keepOwnerAndMode(nativeTo, nativeFrom);
  if (::rename(nativeFrom.c_str(), nativeTo.c_str()) != 0)
    return errno == ENOENT ? kPathNotFound : lastError(nativeTo);
  return syncDirectory(directoryOf(nativeTo));
}

int PosixFiles::link(const std::string& from, const std::string& to) {
  std::string nativeFrom, nativeTo;
  if (int err = paths_.map(from, nativeFrom)) return err;
  if (int err = paths_.map(to, nativeTo)) return err;
  struct stat st {};
  if (::lstat(nativeFrom.c_str(), &st) != 0) return lastError(nativeFrom);
  if (!S_ISREG(st.st_mode)) return kAccessDenied;
  if (::link(nativeFrom.c_str(), nativeTo.c_str()) != 0) return lastError(nativeTo);
  return syncDirectory(directoryOf(nativeTo));
}

int PosixFiles::linkCount(int handle, int& count) {
  Open* file = find(handle);
  if (file == nullptr) return kBadHandle;
  struct stat st {};
  if (::fstat(file->fd, &st) != 0) return lastError("");
  count = static_cast<int>(st.st_nlink);
  return kOk;
}

int PosixFiles::lockExclusive(const std::string& path, int& handle) {
  handle = -1;
  std::string native;
  if (int err = paths_.map(path, native)) return err;
  // Read-only and not blocking: the lock wants no access, and the path may
  // be a directory.
  const int fd = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return lastError(native);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno == EWOULDBLOCK ? kSharingViolation : lastError(native);
    ::close(fd);
    return err;
  }
  // Taken after the flock, so that whoever sees it held sees a lock that
  // stands; let go with it when the descriptor closes. A file system
  // without such locks leaves the lock unseen.
  struct flock shown = heldByte(F_RDLCK);
  ::fcntl(fd, F_OFD_SETLK, &shown);
  Open file;
  file.fd = fd;  // no rights: the handle reads and writes nothing
  handle = nextHandle_++;
  open_.emplace(handle, std::move(file));
  return kOk;
}

int PosixFiles::lockHeld(const std::string& path, bool& held) {
  std::string native;
  if (int err = paths_.map(path, native)) return err;
  const int fd = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return lastError(native);
  // A question only: F_OFD_GETLK takes nothing, so no lockExclusive that
  // another process makes meanwhile can fail because of it.
  struct flock asked = heldByte(F_WRLCK);
  const int result = ::fcntl(fd, F_OFD_GETLK, &asked) == 0 ? kOk : lastError(native);
  ::close(fd);
  if (result == kOk) held = asked.l_type != F_UNLCK;
  return result;
}

int PosixFiles::list(const std::string& spec, std::vector<DirEntry>& found) {
  return readDirectory(spec, found, true);
}

int PosixFiles::listNames(const std::string& spec, std::vector<DirEntry>& found) {
  return readDirectory(spec, found, false);
}

int PosixFiles::readDirectory(const std::string& spec, std::vector<DirEntry>& found, bool details) {
  found.clear();
  // The directory part is mapped; the last part is the pattern.
  size_t cut = spec.find_last_of(spec.empty() || spec[0] != '/' ? "\\/:" : "/");
  std::string dirPart = cut == std::string::npos ? "." : spec.substr(0, cut + 1);
  std::string pattern = cut == std::string::npos ? spec : spec.substr(cut + 1);
  std::string dir;
  if (int err = paths_.map(dirPart, dir)) return err;
  if (!hasWildcards(pattern)) {
    // One name: no need to read a directory of thousands of files.
    std::string native;
    struct stat st {};
    if (int err = paths_.map(spec, native)) return err;
    if (::stat(native.c_str(), &st) != 0) {
      return errno == ENOENT || errno == ENOTDIR ? dosErrorFromErrno(ENOENT, native)
                                                 : lastError(native);
    }
    found.push_back(entryOf(native.substr(native.rfind('/') + 1), st));
    if (!details) found.back().size = found.back().modified = 0;
    return kOk;
  }
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return errno == ENOENT || errno == ENOTDIR ? kPathNotFound : lastError(dir);
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (!dosNameMatches(pattern, name)) continue;
    // The directory tells plain files and directories apart; links and
    // file systems that do not say need a look at the entry.
    if (!details && (e->d_type == DT_REG || e->d_type == DT_DIR)) {
      DirEntry entry;
      entry.name = std::move(name);
      entry.directory = e->d_type == DT_DIR;
      found.push_back(std::move(entry));
      continue;
    }
    struct stat st {};
    if (::stat((dir + "/" + name).c_str(), &st) != 0) continue;  // a dangling link
    found.push_back(entryOf(name, st));
    if (!details) found.back().size = found.back().modified = 0;
  }
  ::closedir(d);
  return found.empty() ? kFileNotFound : kOk;
}

bool PosixFiles::isDirectory(const std::string& path) {
  std::string native;
  if (paths_.map(path, native) != kOk) return false;
  struct stat st {};
  return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int PosixFiles::modifiedTime(const std::string& path, std::time_t& when) {
  std::string native;
  if (int err = paths_.map(path, native)) return err;
  struct stat st {};
  if (::stat(native.c_str(), &st) != 0) return lastError(native);
  when = st.st_mtime;
  return kOk;
}

int PosixFiles::setModifiedTime(const std::string& path, std::time_t when) {
  std::string native;
  if (int err = paths_.map(path, native)) return err;
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = when;
  times[1].tv_nsec = 0;
  return ::utimensat(AT_FDCWD, native.c_str(), times, 0) == 0 ? kOk : lastError(native);
}

int PosixFiles::freeSpace(const std::string& path, int64_t& bytes) {
  std::string native;
  if (int err = paths_.map(path, native)) return err;
  struct statvfs vfs {};
  if (::statvfs(native.c_str(), &vfs) != 0) return lastError(native);
  bytes = static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
  return kOk;
}

std::string PosixFiles::nativePath(const std::string& path) {
  std::string native;
  return paths_.map(path, native) == kOk ? native : path;
}

}  // namespace korva::platform
