// The host's path index files, named by "%" lines of a download path list.
//
// Layout (little-endian): a 128-byte header with the entry count N (uint16)
// at offset 0 and, at offset 2k (k = 1 for A .. 26 for Z), the 0-based
// number of the first entry whose name begins with that letter; N entries
// of 13 bytes from offset 128 (8 base and 3 extension characters,
// blank-padded, no dot, then a 16-bit path number); then the paths, 64
// bytes each, padded with blanks or NULs. Entries are ordered by the first
// character of their names. A header whose last byte is 1 belongs to the
// host's newer index layout, which this reader does not know.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/file_services.h"

namespace korva {

inline constexpr int64_t kPathIndexEntrySize = 13;

// The 11-character key of a name ("A.ZIP" is "A       ZIP"); empty when the
// base or the extension is too long to form one.
std::string pathIndexKey(const std::string& name);

// The parts of one 13-byte entry.
std::string_view pathIndexEntryKey(std::string_view entry);  // the 11 key bytes
uint16_t pathIndexEntryPath(std::string_view entry);         // its path number

// A path index file opened read-only, denying nothing, with its header read;
// closed when this ends.
class PathIndexFile {
 public:
  PathIndexFile(FileServices& files, const std::string& path);
  ~PathIndexFile();
  PathIndexFile(const PathIndexFile&) = delete;
  PathIndexFile& operator=(const PathIndexFile&) = delete;

  // The file services' error of the open and the header's read: 0 when the
  // header was read whole, 62 when the file is shorter than its header,
  // 53 or 76 when the file is not there.
  int error() const { return error_; }
  // The header is of the newer layout: nothing of the file can be read.
  bool newerLayout() const { return newerLayout_; }
  bool readable() const { return error_ == 0 && !newerLayout_; }

  uint32_t entryCount() const { return entries_; }
  // The entry to start a search for a name beginning with byte `c` from:
  // the first of its letter, of the Z group for anything above Z, entry 0
  // for anything below A.
  uint32_t firstEntryFor(int c) const;
  // Reads `count` entries from entry `first` on into `block`, 13 bytes each.
  // Returns the file services' error: 62 when the file ends first (the
  // whole entries read are kept, a part of one is dropped).
  int readEntries(uint32_t first, uint32_t count, std::string& block);
  // Path `number`, trimmed of its padding on the right; "" when the file
  // ends before it or cannot be read there.
  std::string path(uint16_t number);

 private:
  FileServices& files_;
  int handle_ = -1;
  int error_ = 0;
  bool newerLayout_ = false;
  std::string header_;
  uint32_t entries_ = 0;
};

}  // namespace korva
