// A file replaced whole, the way KORVA.DAT is: written under a temporary
// name, flushed to the disk, and renamed over the target in one step, so a
// reader sees the old complete file or the new complete one and never a part
// of either; a full disk or a killed run leaves the old file as it was.
//
// Until commit() the target is untouched. A replacement that does not get
// that far (a failed write, or an exception unwinding past it when the
// program is stopped) removes its temporary file.
#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "common/file_failure.h"

namespace korva {

class FileServices;

class FileReplacement {
 public:
  FileReplacement(FileServices& files, std::string target, std::string temporary);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Creates the temporary file (emptied when one was left behind). A failure
  // names the target.
  FileFailure begin();
  // Appends `bytes`, gathering small pieces into larger writes.
  FileFailure write(const std::string& bytes);
  // The date and time the new file gets (a copy keeps its source's).
  void keepModifiedTime(std::time_t when) { modified_ = when; }
  // Writes what is gathered, flushes and closes the temporary file and
  // renames it over the target. On failure the temporary file is removed and
  // the target stays as it was.
  FileFailure commit();

 private:
  FileFailure fail(int code);
  FileFailure writeOut();

  FileServices& files_;
  std::string target_;
  std::string temporary_;
  int handle_ = -1;
  bool done_ = false;
  std::string pending_;
  std::optional<std::time_t> modified_;
};

}  // namespace korva
