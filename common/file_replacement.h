// A file replaced whole, the way KORVA.DAT is: written under a temporary
// name, flushed to the disk, and renamed over the target in one step, so a
// reader sees the old complete file or the new complete one and never a part
// of either; a full disk or a killed run leaves the old file as it was.
//
// Until commit() (or replace()) the target is untouched. A replacement that
// does not get that far (a failed write, abandon(), or an exception unwinding
// past it) removes its temporary file. Every file the programs replace whole
// goes this way: TOPDL, KORVA.BAK's copy and KORVA.DAT's rewrite.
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
  // The open temporary file (read and write), for a writer that places its
  // bytes itself (the rewrite's blocks and header, which it may read back);
  // -1 before begin() and once done.
  int handle() const { return handle_; }
  // Appends `bytes`, gathering small pieces into larger writes.
  FileFailure write(const std::string& bytes);
  // The date and time the new file gets (a copy keeps its source's).
  void keepModifiedTime(std::time_t when) { modified_ = when; }
  // finish(), then replace().
  FileFailure commit();
  // Writes what is gathered and flushes the temporary file (and gives it the
  // kept date and time): the new file is whole on the disk, the target not
  // yet touched.
  FileFailure finish();
  // Renames the finished temporary file over the target in one step, then
  // closes it.
  FileFailure replace();
  // Gives the replacement up: the temporary file is closed and removed, the
  // target stays, and fileError is left as it was.
  void abandon();

 private:
  FileFailure fail(int code);
  FileFailure writeOut();

  FileServices& files_;
  std::string target_;
  std::string temporary_;
  int handle_ = -1;
  bool finished_ = false;  // whole on the disk, waiting to be renamed
  bool done_ = false;      // renamed, or given up
  std::string pending_;
  std::optional<std::time_t> modified_;
};

}  // namespace korva
