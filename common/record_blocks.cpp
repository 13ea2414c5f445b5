#include "common/record_blocks.h"

#include <algorithm>

#include "common/file_services.h"
#include "common/record_slots.h"
#include "common/transfer_database.h"

namespace korva {

RecordBlocks::RecordBlocks(FileServices& files, int handle, int64_t slots, bool slotMarkers)
    : files_(files), handle_(handle), left_(std::max<int64_t>(slots, 0)), markers_(slotMarkers) {
  files_.seekFile(handle_, kHeaderSize);
  failed_ = files_.fileError != 0;
}

std::string_view RecordBlocks::next() {
  if (failed_) return {};
  if (block_.empty())
    block_.resize(static_cast<size_t>((kRecordBlock + kMostRecordSlots) * kRecordSize));
  // The slots the last block held back move to the front.
  std::copy(block_.begin() + static_cast<std::ptrdiff_t>(heldAt_),
            block_.begin() + static_cast<std::ptrdiff_t>(heldAt_ + heldBytes_), block_.begin());
  size_t size = heldBytes_;
  first_ = done_ - static_cast<int64_t>(heldBytes_ / kRecordSize);
  heldBytes_ = 0;
  const int64_t n = std::min(left_, kRecordBlock);
  if (n > 0) {
    const auto bytes = static_cast<size_t>(n * kRecordSize);
    files_.readInto(handle_, block_.data() + size, bytes);
    // The length was taken before the reading: a file that shrank since is
    // a read error, not a shorter database.
    if (files_.fileError != 0) {
      failed_ = true;
      return {};
    }
    done_ += n;
    left_ -= n;
    size += bytes;
  }
  const std::string_view block(block_.data(), size);
  const size_t whole = left_ > 0 ? wholeRecordSlots(block, markers_) * kRecordSize : size;
  heldAt_ = whole;
  heldBytes_ = size - whole;
  return block.substr(0, whole);
}

int readRecordsBeginningIn(FileServices& files, int handle, bool slotMarkers, int64_t first,
                           int64_t end, int64_t slots, std::string& out, int64_t* start) {
  *start = first;
  out.resize(static_cast<size_t>(std::max<int64_t>(0, end - first) * kRecordSize));
  if (out.empty()) return 0;
  files.readBytesAt(handle, kHeaderSize + first * kRecordSize, out.data(), out.size());
  if (files.fileError != 0) return files.fileError;
  if (!slotMarkers) return 0;
  size_t skip = 0;
  if (first > 0) {
    while (skip < out.size() && isContinuationSlot(out.data() + skip)) skip += kRecordSize;
    out.erase(0, skip);
    *start = first + static_cast<int64_t>(skip / kRecordSize);
  }
  const size_t whole = wholeRecordSlots(out, true) * kRecordSize;
  if (whole == out.size()) return 0;
  // The last record goes on past `end`: its run is read on, up to the file's
  // last slot.
  const size_t need = recordSlots(out.data() + whole, true) * kRecordSize - (out.size() - whole);
  const int64_t more = std::min<int64_t>(static_cast<int64_t>(need / kRecordSize),
                                         std::max<int64_t>(0, slots - end));
  if (more == 0) return 0;
  const size_t at = out.size();
  out.resize(at + static_cast<size_t>(more * kRecordSize));
  files.readBytesAt(handle, kHeaderSize + end * kRecordSize, out.data() + at,
                    static_cast<size_t>(more * kRecordSize));
  return files.fileError;
}

}  // namespace korva
