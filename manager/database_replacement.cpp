/*
 * Builds a new database in a work file and renames it over the old one. The order is begin, then
 * write as often as needed, then finish. done_ is set only once the rename has succeeded; until
 * then the destructor closes and deletes the work file.
 */
#include "manager/database_replacement.h"

#include "common/file_services.h"
#include "common/text_ops.h"

namespace korva {

std::string FileFailure::message() const { return "Error " + intToText(code) + " : " + file; }

DatabaseReplacement::~DatabaseReplacement() {
  if (done_) return;
  // Not finished: whatever the work file holds is not a database.
  int code = files_.fileError;
  if (tmp_ >= 0) files_.closeFile(tmp_);
  files_.deleteFile(tmpName_);
  // Closing and deleting change fileError, so the code from before the cleanup is put back.
  files_.fileError = code;
}

FileFailure DatabaseReplacement::fail(const std::string& file) {
  return {files_.fileError != 0 ? files_.fileError : platform::kWriteFault, file};
}

FileFailure DatabaseReplacement::begin(const DatabaseHeader& placeholder) {
  files_.createFile(tmpName_);
  if (files_.fileError != 0) return fail(tmpName_);
  tmp_ = files_.openFile(tmpName_, platform::kReadWrite, platform::kCompatibility);
  if (tmp_ < 0) return fail(tmpName_);
  return write(placeholder.serialize());
}

FileFailure DatabaseReplacement::write(const std::string& records) {
  if (records.empty()) return {};  // a write of nothing is refused with 83
  files_.writeBytes(tmp_, records);
  if (files_.fileError != 0) return fail(tmpName_);
  return {};
}

FileFailure DatabaseReplacement::finish(const DatabaseHeader& header, int& datHandle) {
  // The header overwrites the placeholder from begin, leaving the records behind it in place.
  files_.seekFile(tmp_, 0);
  if (FileFailure f = write(header.serialize()); f.failed()) return f;
  files_.flushFile(tmp_);
  if (files_.fileError != 0) return fail(tmpName_);
  files_.closeFile(tmp_);
  // Cleared before the error test, so that the destructor does not close the handle again.
  tmp_ = -1;
  if (files_.fileError != 0) return fail(tmpName_);
  files_.closeFile(datHandle);
  // Stays -1 even if the rename fails: the caller must reopen the database to use it.
  datHandle = -1;
  files_.renameFile(tmpName_, datName_);
  if (files_.fileError != 0) return fail(datName_);
  done_ = true;
  return {};
}

}  // namespace korva
