// The one way the manager replaces KORVA.DAT: the new database is written
// whole to KORVA.TMP, flushed, and renamed over KORVA.DAT, so that the
// database is always either the old file or the complete new one. KORVA.DAT
// is never deleted first; a failure removes KORVA.TMP and leaves KORVA.DAT
// as it was.
#pragma once

#include <string>

#include "common/transfer_database.h"

namespace korva {

class FileServices;

// A failed file operation: its error number and the file it concerned.
struct FileFailure {
  int code = 0;
  std::string file;
  bool failed() const { return code != 0; }
  // "Error " + code + " : " + file, as the manager shows it.
  std::string message() const;
};

class DatabaseReplacement {
 public:
  DatabaseReplacement(FileServices& files, std::string datName, std::string tmpName)
      : files_(files), datName_(std::move(datName)), tmpName_(std::move(tmpName)) {}
  ~DatabaseReplacement();

  // Creates the work file and writes `placeholder` as its header.
  FileFailure begin(const DatabaseHeader& placeholder);
  // Appends whole records.
  FileFailure write(const std::string& records);
  // Writes the final header, flushes and closes the work file, closes the
  // open database (`datHandle` becomes -1) and renames the work file over it.
  FileFailure finish(const DatabaseHeader& header, int& datHandle);

 private:
  FileFailure fail(const std::string& file);

  FileServices& files_;
  std::string datName_, tmpName_;
  int tmp_ = -1;
  bool done_ = false;
};

}  // namespace korva
