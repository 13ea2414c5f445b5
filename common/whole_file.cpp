/*
 * Reads a file in one go into a buffer sized by its length; an empty file succeeds with empty
 * bytes.
 */
#include "common/whole_file.h"

#include <algorithm>

namespace korva {

bool readWholeFile(FileServices& files, const std::string& path, std::string& bytes, size_t limit) {
  bytes.clear();
  const int handle = files.openFile(path, platform::kRead, platform::kDenyNone);
  if (handle < 0) return false;
  const int64_t length = files.fileLength(handle);
  // Kept aside because closeFile may replace fileError before the caller sees it.
  int error = files.fileError;
  if (error == 0 && length > 0) {
    bytes.resize(std::min(static_cast<size_t>(length), limit));
    files.readBytes(handle, bytes);
    error = files.fileError;
  }
  files.closeFile(handle);
  files.fileError = error;
  return error == 0;
}

}  // namespace korva
