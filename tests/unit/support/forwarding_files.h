// Files that pass every call on to another Files, so a fault double can
// override the one call it breaks and keep the rest real.
#pragma once

#include "platform/files.h"

namespace korva::test {

// Relays paths, handles, output arguments and return codes unchanged, keeping no state beyond the
// reference to its target. Handles therefore belong to the target and work on either object. Each
// method goes straight to the target, so overriding one changes nothing in its neighbours: a
// subclass that breaks read still has a working readAt unless it overrides that too.
class ForwardingFiles : public platform::Files {
 public:
  // The target is borrowed, not owned, so it must outlive this object.
  explicit ForwardingFiles(platform::Files& target) : target_(target) {}

  int open(const std::string& path, int access, int share, int& handle) override {
    return target_.open(path, access, share, handle);
  }
  int create(const std::string& path) override { return target_.create(path); }
  int close(int handle) override { return target_.close(handle); }
  int read(int handle, char* data, size_t size, size_t& done) override {
    return target_.read(handle, data, size, done);
  }
  int readAt(int handle, int64_t offset, char* data, size_t size, size_t& done) override {
    return target_.readAt(handle, offset, data, size, done);
  }
  int write(int handle, const char* data, size_t size, size_t& done) override {
    return target_.write(handle, data, size, done);
  }
  int seek(int handle, int64_t offset) override { return target_.seek(handle, offset); }
  int position(int handle, int64_t& offset) override { return target_.position(handle, offset); }
  int length(int handle, int64_t& size) override { return target_.length(handle, size); }
  int flush(int handle) override { return target_.flush(handle); }
  int truncate(int handle, int64_t size) override { return target_.truncate(handle, size); }
  int remove(const std::string& path) override { return target_.remove(path); }
  int rename(const std::string& from, const std::string& to) override {
    return target_.rename(from, to);
  }
  int link(const std::string& from, const std::string& to) override {
    return target_.link(from, to);
  }
  int linkCount(int handle, int& count) override { return target_.linkCount(handle, count); }
  int lockExclusive(const std::string& path, int& handle) override {
    return target_.lockExclusive(path, handle);
  }
  int lockHeld(const std::string& path, bool& held) override {
    return target_.lockHeld(path, held);
  }
  int list(const std::string& spec, std::vector<platform::DirEntry>& found) override {
    return target_.list(spec, found);
  }
  // Calls the target makes on itself do not come back through here. With MemoryFiles as the
  // target, listNames runs that class's own list, so an override of list alone leaves this call
  // intact.
  int listNames(const std::string& spec, std::vector<platform::DirEntry>& found) override {
    return target_.listNames(spec, found);
  }
  bool isDirectory(const std::string& path) override { return target_.isDirectory(path); }
  int modifiedTime(const std::string& path, std::time_t& when) override {
    return target_.modifiedTime(path, when);
  }
  int setModifiedTime(const std::string& path, std::time_t when) override {
    return target_.setModifiedTime(path, when);
  }
  int freeSpace(const std::string& path, int64_t& bytes) override {
    return target_.freeSpace(path, bytes);
  }
  std::string nativePath(const std::string& path) override { return target_.nativePath(path); }

 private:
  // Private, so a subclass that wants the real behaviour for some calls goes through the base
  // method, such as ForwardingFiles::read.
  platform::Files& target_;
};

}  // namespace korva::test
