// The operating system's file services as the programs see them: DOS-style
// paths, handles, access and sharing modes, and DOS error numbers.
//
// Every call returns 0 on success or one of the error numbers below; nothing
// throws and nothing prints. A path is either a DOS path (drive letter,
// backslashes, any case) that the implementation maps to a native one, or a
// native absolute path taken as it stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace korva::platform {

// DOS error numbers the file layer reports.
enum FileErrorCode : int {
  kOk = 0,
  kWriteFault = 25,
  kPrinterOutOfPaper = 27,
  kBadHandle = 52,
  kFileNotFound = 53,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kReadPastEnd = 62,
  kNoSuchUnit = 68,
  kWriteProtected = 70,
  kDriveNotReady = 71,
  kUnknownMedium = 72,
  kNotSameDevice = 74,
  kAccessDenied = 75,
  kPathNotFound = 76,
  kInvalidDrive = 77,
  kTooManyFiles = 78,
  kBadAccessOrShare = 82,
  kZeroLengthTransfer = 83,
  kLockViolation = 85,
  kSharingViolation = 86,
  kOtherError = 127,
};

enum Access : int { kRead = 0, kWrite = 1, kReadWrite = 2 };
enum Share : int {
  kCompatibility = 0,
  kDenyAll = 1,
  kDenyWrite = 2,
  kDenyRead = 3,
  kDenyNone = 4,
};

struct DirEntry {
  std::string name;  // as stored on disk
  int64_t size = 0;
  std::time_t modified = 0;
  bool directory = false;
};

class Files {
 public:
  virtual ~Files() = default;

  // Opens an existing plain file. Anything else where a file is expected (a
  // directory, a named pipe, a device) is refused with kAccessDenied, and
  // the open never waits for it. On failure `handle` is -1.
  virtual int open(const std::string& path, int access, int share, int& handle) = 0;
  // Creates the plain file or truncates it to 0 bytes (refused like open for
  // anything else); the file is not left open.
  virtual int create(const std::string& path) = 0;
  virtual int close(int handle) = 0;
  // Reads up to `size` bytes; `done` tells how many arrived (0 at the end).
  virtual int read(int handle, char* data, size_t size, size_t& done) = 0;
  // The same at `offset`, leaving the handle's position alone. Several
  // threads may call it at once, on one handle or on several, while no
  // handle is opened or closed.
  virtual int readAt(int handle, int64_t offset, char* data, size_t size, size_t& done) = 0;
  // Writes `size` bytes; a short write is kDiskFull with `done` < `size`.
  // One thread may write a handle while another reads a different one,
  // while no handle is opened or closed.
  virtual int write(int handle, const char* data, size_t size, size_t& done) = 0;
  virtual int seek(int handle, int64_t offset) = 0;
  virtual int position(int handle, int64_t& offset) = 0;
  virtual int length(int handle, int64_t& size) = 0;
  // Pushes written data to the disk (the replacement of a database needs it).
  virtual int flush(int handle) = 0;
  // Cuts the file written through `handle` to `size` bytes (the position is
  // left alone).
  virtual int truncate(int handle, int64_t size) = 0;
  virtual int remove(const std::string& path) = 0;
  // Renames, replacing an existing target in one step; once it returns 0
  // the new name survives a power loss (the directory is synced). A file
  // that replaces another takes the owner, group and mode of the one it
  // replaces, as far as the program may give them (a file the sysop made
  // group-writable for the board's users stays so).
  virtual int rename(const std::string& from, const std::string& to) = 0;
  // Gives the plain file `from` a second name `to` (a hard link: both names
  // are one file), once it returns 0 surviving a power loss like a rename.
  // `to` must not exist. File systems without links (FAT, many network
  // shares) refuse with an error; callers copy instead.
  virtual int link(const std::string& from, const std::string& to) = 0;
  // How many names the open file has: 1 unless it was linked.
  virtual int linkCount(int handle, int& count) = 0;
  // Takes an exclusive lock on `path` (a file or a directory), held while the
  // handle is open, and let go by close() or the end of the process. Fails
  // with kSharingViolation while another handle, of any process, holds it;
  // the handle neither reads nor writes.
  virtual int lockExclusive(const std::string& path, int& handle) = 0;
  // Whether a handle of any process holds lockExclusive on `path`, asked
  // without taking any lock, so that the question never makes a
  // lockExclusive of another process fail. An error (with `held` left
  // alone) when the file system cannot tell.
  virtual int lockHeld(const std::string& path, bool& held) = 0;
  // Entries of the directory of `spec` whose names match its last component
  // with DOS 8.3 wildcards ("*", "?"). Directories are included and marked;
  // an entry list is empty with kFileNotFound when nothing matches.
  virtual int list(const std::string& spec, std::vector<DirEntry>& found) = 0;
  // The same entries with only their names and directory flags (size and
  // time 0): a directory of many files is read without a look at each one.
  virtual int listNames(const std::string& spec, std::vector<DirEntry>& found) = 0;
  virtual bool isDirectory(const std::string& path) = 0;
  virtual int modifiedTime(const std::string& path, std::time_t& when) = 0;
  virtual int setModifiedTime(const std::string& path, std::time_t when) = 0;
  virtual int freeSpace(const std::string& path, int64_t& bytes) = 0;
  // The native path a DOS path maps to (for messages and tools).
  virtual std::string nativePath(const std::string& path) = 0;
};

}  // namespace korva::platform
