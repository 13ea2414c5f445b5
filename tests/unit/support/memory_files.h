// An in-memory platform::Files: directories, drive letters, handles with
// access and sharing modes, and the DOS error numbers of the real one.
//
// Paths are DOS paths ("C:\PCB\DOWNLOAD.TXT", any case) or native absolute
// ones ("/srv/x"); relative paths start at the current directory ("/" unless
// set). "C:" is the top-level directory "/C:", so a drive exists once
// something was added under it; other drives give 77. Names keep the case
// they were created with and are looked up without regard to case.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/share_modes.h"

namespace korva::test {

class FakeClock;

class MemoryFiles : public platform::Files {
 public:
  // Writes stamp the file with the clock's time when one is given.
  explicit MemoryFiles(FakeClock* clock = nullptr) : clock_(clock) {}

  // Test set-up; parents are created as needed.
  void addDirectory(const std::string& path);
  void addFile(const std::string& path, const std::string& content, std::time_t modified = 0);
  // The content of a file, nullopt when there is none.
  std::optional<std::string> contents(const std::string& path) const;
  bool exists(const std::string& path) const;
  void setCurrentDirectory(const std::string& path) { cwd_ = canonical(path); }
  // Bytes the disk can still take; writes beyond it are short (61).
  void setDiskCapacity(int64_t bytes) { capacity_ = bytes; }
  void setMaxOpenHandles(int n) { maxHandles_ = n; }
  int openHandleCount() const { return static_cast<int>(handles_.size()); }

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
  int list(const std::string& spec, std::vector<platform::DirEntry>& found) override;
  int listNames(const std::string& spec, std::vector<platform::DirEntry>& found) override;
  bool isDirectory(const std::string& path) override;
  int modifiedTime(const std::string& path, std::time_t& when) override;
  int setModifiedTime(const std::string& path, std::time_t when) override;
  int freeSpace(const std::string& path, int64_t& bytes) override;
  std::string nativePath(const std::string& path) override;

 private:
  struct Content {
    std::string bytes;
    std::time_t modified = 0;
  };
  struct Entry {
    std::string name;  // last component as created
    bool directory = false;
    std::shared_ptr<Content> content;  // files only
  };
  struct Handle {
    std::shared_ptr<Content> content;
    int64_t position = 0;
    platform::ShareRights rights;
    std::string lockKey;  // the path a lockExclusive handle holds
  };

  // Absolute path with "/" separators, "." and ".." resolved and a name's
  // single trailing "." dropped; case kept.
  std::string canonical(const std::string& path) const;
  static std::string key(const std::string& canonicalPath);
  static std::string parentOf(const std::string& canonicalPath);
  static std::string lastOf(const std::string& canonicalPath);
  const Entry* find(const std::string& canonicalPath) const;
  // 0 when the directory holding `canonicalPath` exists, else 76 or 77.
  int parentError(const std::string& canonicalPath) const;
  // The display path of an entry (names as created).
  std::string displayPath(const std::string& canonicalPath) const;
  Handle* handle(int h);
  bool conflicts(const std::shared_ptr<Content>& content, const platform::ShareRights& r) const;
  std::time_t now() const;

  FakeClock* clock_;
  std::string cwd_ = "/";
  std::map<std::string, Entry> entries_;  // by upper-cased canonical path
  std::map<int, Handle> handles_;
  int nextHandle_ = 5;  // 0-4 are the standard devices
  int maxHandles_ = 250;
  int64_t capacity_ = INT64_MAX / 2;
};

}  // namespace korva::test
