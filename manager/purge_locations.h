// The names of the files /PURGE finds in the board's locations: the plain
// files of the directories and the entries of the host's path index files.
#pragma once

#include <string>
#include <string_view>

#include "common/path_index.h"
#include "manager/name_set.h"

namespace korva::manager {

// Names looked up without regard to case, as DOS does.
class FoundNames {
 public:
  // Names as a directory listing gives them (trimmed of padding).
  void addDirectoryName(const std::string& name);
  // Every entry of a path index file, in blocks; returns the error of a
  // read that failed. An entry count beyond the file's end stops at the
  // end, which is no failure.
  int addIndexFile(PathIndexFile& index);
  // Whether a name (of any length, or blank- or NUL-padded as a short
  // record stores it) is among them, by name or by its 8 + 3 key, without
  // regard to case.
  bool contains(std::string_view name) const;
  // Starts fetching what a later contains(name) reads.
  void prefetch(std::string_view name) const;

 private:
  // The upper-cased trimmed name and, when it has one, its 8 + 3 key; false
  // when the name is empty.
  static bool keysOf(std::string_view name, std::string& upper, char* key, bool& hasKey);

  NameSet names_;              // upper-cased names as the directories hold them
  NameSet indexKeys_;          // 8 + 3 keys
  mutable std::string upper_;  // a name looked up
};

}  // namespace korva::manager
