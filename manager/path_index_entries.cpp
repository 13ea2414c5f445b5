#include "manager/path_index_entries.h"

#include <algorithm>

#include "common/file_services.h"
#include "common/little_endian.h"
#include "common/text_ops.h"

namespace korva::manager {
namespace {

constexpr int64_t kHeader = 128;
constexpr int64_t kEntry = 13;
constexpr int64_t kPath = 64;

}  // namespace

IndexRead readPathIndexEntries(FileServices& files, const std::string& path,
                               std::vector<IndexedFile>& out) {
  IndexRead result;
  const int handle = files.openFile(path, platform::kRead, platform::kDenyNone);
  if (handle < 0) {
    result.error = files.fileError;
    return result;
  }
  const int64_t length = std::max<int64_t>(files.fileLength(handle), 0);
  std::string bytes(static_cast<size_t>(length), '\0');
  if (length > 0) files.readBytes(handle, bytes);
  result.error = files.fileError == platform::kReadPastEnd ? 0 : files.fileError;
  files.closeFile(handle);
  if (result.error != 0 || bytes.size() < kHeader) return result;
  if (bytes[kHeader - 1] == 1) {
    result.newerLayout = true;
    return result;
  }
  const int64_t count = static_cast<uint16_t>(readInt16(bytes.data()));
  const int64_t paths = kHeader + kEntry * count;
  for (int64_t i = 0; i < count && kHeader + kEntry * (i + 1) <= length; ++i) {
    const char* entry = bytes.data() + kHeader + kEntry * i;
    const std::string base = trim(std::string(entry, 8));
    const std::string ext = trim(std::string(entry + 8, 3));
    const int64_t at = paths + kPath * static_cast<uint16_t>(readInt16(entry + 11));
    if (base.empty() || at + kPath > length) continue;
    out.push_back({ext.empty() ? base : base + "." + ext, trim(bytes.substr(at, kPath))});
  }
  return result;
}

}  // namespace korva::manager
