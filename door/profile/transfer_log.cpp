/*
 * Opens and closes the log; open closes an earlier handle first, so a second call does not leak
 * it.
 */
#include "door/profile/transfer_log.h"

namespace korva::door {

bool TransferLog::open(const std::string& path) {
  close();
  path_ = path;
  const int handle = files_.openFile(path, platform::kRead, platform::kDenyNone);
  if (handle < 0) return false;
  handle_ = handle;
  length_ = files_.fileLength(handle);
  return true;
}

void TransferLog::close() {
  if (handle_ >= 0) files_.closeFile(handle_);
  // With -1 a second close does nothing.
  handle_ = -1;
}

}  // namespace korva::door
