// How reading one place of the board went (a path list, a directory, a
// path index file), and the one rule by which the commands that walk the
// board's locations judge it: a place that is not there holds no files; one
// that is there but cannot be read, or is of a layout this program does not
// know, is a failure, named by its path.
#pragma once

#include <string>

#include "platform/files.h"

namespace korva::manager {

struct LocationRead {
  int error = 0;             // the file services' error, 0 when read
  bool newerLayout = false;  // an index file of a layout this reader does not know
  // Not there (53, 76): it holds no files, which is no reason to stop.
  bool missing() const {
    return error == platform::kFileNotFound || error == platform::kPathNotFound;
  }
  bool unreadable() const { return newerLayout || (error != 0 && !missing()); }
  // The failure line of an unreadable place at `path`: "Index file of a
  // newer layout : path" or "Error n : path"; for standard error and the
  // log, with the reason in words: "Error n (reason): cannot read path".
  std::string failureLine(const std::string& path) const;
  std::string reasonLine(const std::string& path) const;
  // Its exit status: kExitRefused for the newer layout, kExitBusy when the
  // other program holds the file (86), else kExitFailed.
  int failureStatus() const;
};

}  // namespace korva::manager
