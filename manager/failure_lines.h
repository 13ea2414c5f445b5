// What kvdbm writes to standard error and the caller log beside the short
// texts of its screen: the reason in words and the full path of the file
// that failed, and for a file that is not there, the directory kvdbm looked
// in and how to name another.
#pragma once

#include <string>

#include "common/file_failure.h"

namespace korva::manager {

struct ManagerRun;

// A file name as the run opens it, made a full path: the names of the
// board's own files (KORVA.DAT) are in the board's directory.
std::string boardPath(ManagerRun& m, const std::string& name);

// "kvdbm works in /srv/bbs/korva, the current directory: -C DIR or
// KORVA_PROGRAM_DIR names another".
std::string boardDirectoryNote(ManagerRun& m);

// failure.line() of the full path; for a board file that is not found, with
// boardDirectoryNote after it.
std::string fileFailureLine(ManagerRun& m, const FileFailure& failure);

// `text` (a screen message that a file is missing), then where kvdbm looked.
std::string notFoundLine(ManagerRun& m, const std::string& text);

}  // namespace korva::manager
