/*
 * Looks a name up in a file of fixed-size records, block by block, until the first match. A list
 * that cannot be opened, or a read error before a match, counts as not found.
 */
#include "door/profile/flagged_list.h"

#include <algorithm>

#include "common/file_name_case.h"
#include "common/text_ops.h"

namespace korva::door {
namespace {

constexpr int64_t kRecordSize = 129;
constexpr size_t kNameOffset = 66;
constexpr size_t kNameSize = 12;
constexpr int64_t kRecordsPerRead = 64;

}  // namespace

bool isInFlaggedList(FileServices& files, const std::string& listPath, const std::string& name) {
  int handle = files.openFile(listPath, platform::kRead, platform::kDenyNone);
  if (handle < 0) return false;
  // Division drops an incomplete record at the end: 300 bytes count as 2 records.
  int64_t records = files.fileLength(handle) / kRecordSize;
  bool found = false;
  std::string block;
  for (int64_t done = 0; done < records && !found;) {
    // The last block may be shorter: 130 records are read as 64, 64 and 2.
    int64_t count = std::min(records - done, kRecordsPerRead);
    block.assign(kRecordSize * count, '\0');
    files.readBytes(handle, block);
    // Leaves the loop instead of returning, so the handle is still closed below.
    if (files.fileError != 0) break;
    for (int64_t r = 0; r < count && !found; ++r) {
      std::string field = block.substr(kRecordSize * r + kNameOffset, kNameSize);
      // The host may leave other bytes after a NUL that ends the name.
      field = field.substr(0, field.find('\0'));
      found = sameFileName(trimRight(field), name);
    }
    done += count;
  }
  files.closeFile(handle);
  return found;
}

}  // namespace korva::door
