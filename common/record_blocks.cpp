#include "common/record_blocks.h"

#include <algorithm>

#include "common/file_services.h"
#include "common/transfer_database.h"

namespace korva {

RecordBlocks::RecordBlocks(FileServices& files, int handle, int64_t records)
    : files_(files), handle_(handle), left_(std::max<int64_t>(records, 0)) {
  files_.seekFile(handle_, kHeaderSize);
  failed_ = files_.fileError != 0;
}

std::string_view RecordBlocks::next(std::string& buffer) {
  if (failed_ || left_ == 0) return {};
  const int64_t n = std::min(left_, kRecordBlock);
  buffer.resize(static_cast<size_t>(n * kRecordSize));
  files_.readBytes(handle_, buffer);
  // The length was taken before the reading: a file that shrank since is
  // a read error, not a shorter database.
  if (files_.fileError != 0) {
    failed_ = true;
    return {};
  }
  first_ = done_;
  done_ += n;
  left_ -= n;
  return buffer;
}

}  // namespace korva
