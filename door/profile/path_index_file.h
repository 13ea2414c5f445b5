// The host's path index files, named by "%" lines of a download path list.
//
// Layout (little-endian): a 128-byte header with the entry count N at offset
// 0 and, at offset 2k (k = 1 for A .. 26 for Z), the 0-based number of the
// first entry whose name begins with that letter; N entries of 13 bytes from
// offset 128 (8 base and 3 extension characters, blank-padded, no dot, then
// a 16-bit path number); then the paths, 64 bytes each, padded with blanks
// or NULs. Entries are ordered by the first character of their names.
// A header whose last byte is 1 belongs to the host's newer index layout,
// which this reader does not know; such a file holds no entry for it.
#pragma once

#include <string>

#include "common/file_services.h"

namespace korva::door {

// The 11-character key of a name ("A.ZIP" is "A       ZIP"); empty when the
// base or the extension is too long to form one.
std::string pathIndexKey(const std::string& name);

// The download path the index file gives for the name, or "" when the file
// cannot be read or does not hold the name.
std::string lookUpPathIndex(FileServices& files, const std::string& indexPath,
                            const std::string& name);

}  // namespace korva::door
