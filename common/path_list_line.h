// A line of a download path list as the location it names, read the same by
// the door and by kvdbm.
#pragma once

#include <cstddef>
#include <string>

namespace korva {

// A path list line longer than this is no location (no path is that long);
// a native Linux path of any real length is shorter.
constexpr size_t kLocationLineLimit = 4096;

// `line` without the blanks, tabs and NULs around it (an editor's trailing
// blanks), and on the list's first line without a UTF-8 byte order mark (an
// editor that starts its files with one). What is left is a directory, a
// "%" path index line, or empty.
std::string pathListLocation(const std::string& line, bool firstLine);

}  // namespace korva
