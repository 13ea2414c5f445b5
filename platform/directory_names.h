// Names of directories, looked up without regard to case, read once and
// kept while the directory stays as it was.
//
// A DOS path names its files in capitals while the disk may hold them in
// any case, so a name not there as written is looked for among the names of
// its directory. Reading a download area of 100,000 files for every name a
// caller asks for (most of them in no area at all) would let a caller keep
// the node busy as fast as he types; here each directory is read once, its
// names kept in capitals, sorted, and a lookup is a binary search. The
// directory is read again when its change or modification time, device or
// inode differ from when it was read, or when its modification time lay
// within the file system's clock steps of the reading (an entry made in the
// same tick could otherwise go unseen). What is kept is bounded: past kNameBytesKept
// bytes of names the directories used longest ago are forgotten.
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace korva::platform {

class DirectoryNames {
 public:
  static constexpr size_t kNameBytesKept = 16 << 20;

  // The entry of `dir` whose name equals `name` without regard to ASCII
  // case, the first in byte order when several do; empty when none does or
  // the directory cannot be read.
  std::string findIgnoringCase(const std::string& dir, const std::string& name);

 private:
  struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    timespec changed{};
    bool operator==(const Stamp& other) const;
  };
  struct Listing {
    Stamp stamp;
    bool trusted = false;      // read after the directory's last change
    std::string names;         // every name, each ended by a NUL
    std::vector<uint32_t> at;  // offsets into names, sorted by capitals, then bytes
    uint64_t lastUse = 0;
  };

  // Reads `dir` into `listing`; false when it cannot be read.
  static bool read(const std::string& dir, const Stamp& stamp, Listing& listing);
  void forgetOldest();

  std::map<std::string, Listing> listings_;
  size_t bytesKept_ = 0;
  uint64_t uses_ = 0;
};

}  // namespace korva::platform
