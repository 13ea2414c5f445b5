// What /PURGE reads to learn where the board's files are: the host's
// conference file, the download path lists it names, the directories and
// the host's path index files ("%" locations) those list.
//
// Conference file: int16 record length L, then one record of L bytes per
// conference from offset 2. Of a record (1-based positions): 516-547 the
// path list file, 186-210 and 242-266 two further directories.
// Path index file: uint16 entry count at 0, a 128-byte header, entries of 13
// bytes from offset 128 whose first 11 bytes are the name in 8 + 3 form. A
// header whose last byte is 1 belongs to the host's newer index layout,
// which is not read.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "manager/name_set.h"
#include "platform/files.h"

namespace korva {
class FileServices;
}

namespace korva::manager {

struct ConferencePaths {
  std::string pathListFile;
  std::string directories[2];
};

// The fields of one conference record, trimmed of blanks and NULs; fields
// beyond a short record are empty.
ConferencePaths conferencePaths(std::string_view record);

// How reading a path list, a directory or an index file went. A purge may
// only drop what it could look for: `unreadable` and `newerLayout` stop it.
struct LocationRead {
  int error = 0;             // the file services' error, 0 when read
  bool newerLayout = false;  // an index file of a layout this reader does not know
  // Not there (53, 76): it holds no files, which is no reason to stop.
  bool missing() const { return error == platform::kFileNotFound || error == platform::kPathNotFound; }
  bool unreadable() const { return newerLayout || (error != 0 && !missing()); }
};

// A path list line longer than this is no location (no path is that long).
constexpr size_t kLocationLineLimit = 4096;

// The locations of a path list file, one per line (ended by CR LF, LF or a
// lone CR; a last line without an end too), trimmed; a longer line than
// kLocationLineLimit is read past in pieces and counted in `overlong`, so
// memory stays bounded whatever the file holds.
LocationRead readPathList(FileServices& files, const std::string& path,
                          std::vector<std::string>& locations, int& overlong);

// Distinct texts in order of first appearance, found by hashing.
class DistinctList {
 public:
  // False when the text was there already.
  bool add(const std::string& text);
  const std::vector<std::string>& items() const { return items_; }

 private:
  std::vector<std::string> items_;
  std::unordered_set<std::string> seen_;
};

// The names of the files a purge finds, looked up without regard to case as
// DOS does.
class FoundNames {
 public:
  // Names as a directory listing gives them (trimmed of padding).
  void addDirectoryName(const std::string& name);
  // Every entry of a path index file. One that cannot be read, or whose
  // header is short, adds nothing and says so; an entry count beyond the
  // file's end stops at the end.
  LocationRead addIndexFile(FileServices& files, const std::string& path);
  // Whether a name (blank- or NUL-padded as a record stores it) is among
  // them, by name or by its 8 + 3 key.
  bool contains(std::string_view name) const;
  // Starts fetching what a later contains(name) reads.
  void prefetch(std::string_view name) const;

 private:
  // The upper-cased trimmed name (`upper`, its length) and, when it has one,
  // its 8 + 3 key; false when the name is too long to be in either set.
  static bool keysOf(std::string_view name, char* upper, size_t& size, char* key, bool& hasKey);

  NameSet names_;      // upper-cased "NAME.EXT"
  NameSet indexKeys_;  // 8 + 3 keys
};

}  // namespace korva::manager
