// The error line of a file that failed: "Error: " + its path + the reason,
// as the caller and the local screen are shown it, and as standard error is
// told it, there with more of why when that helps whoever started the door.
#pragma once

#include <string>

namespace korva::door {

// The program directory (ending in its separator) and why it is the one:
// "the program directory is /srv/bbs/korva, the current directory;
// KORVA_PROGRAM_DIR names another".
struct ProgramDirectory {
  std::string path;
  std::string why;
};

struct ErrorLine {
  std::string shown;
  std::string told;
};

// `error` is a platform file error (platform/files.h): not found, path not
// found, locked and no such unit have their reasons, any other is a read
// error with its number. Standard error
// gets `more` when given, else, for a file not found in the program
// directory, where that directory came from.
ErrorLine fileErrorLine(const std::string& path, int error, const std::string& more,
                        const ProgramDirectory& programDir);

}  // namespace korva::door
