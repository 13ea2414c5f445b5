/*
 * Walks a path index in chunks of up to 600 entries and turns each usable entry into a file name
 * and its directory. Path numbers are resolved through a cache local to the call, and results are
 * appended in file order.
 */
#include "manager/path_index_entries.h"

#include <algorithm>
#include <unordered_map>

#include "common/text_ops.h"

namespace korva::manager {
namespace {

constexpr uint32_t kChunkEntries = 600;

}  // namespace

int readPathIndexEntries(PathIndexFile& index, std::vector<IndexedFile>& out) {
  // Many entries share a path: each is read once.
  std::unordered_map<uint16_t, std::string> paths;
  std::string chunk;
  for (uint32_t done = 0; done < index.entryCount();) {
    const int error =
        index.readEntries(done, std::min(index.entryCount() - done, kChunkEntries), chunk);
    for (size_t at = 0; at + kPathIndexEntrySize <= chunk.size(); at += kPathIndexEntrySize) {
      const std::string_view entry = std::string_view(chunk).substr(at, kPathIndexEntrySize);
      const std::string base = trim(std::string(entry.substr(0, 8)));
      const std::string ext = trim(std::string(entry.substr(8, 3)));
      if (base.empty()) continue;
      const uint16_t number = pathIndexEntryPath(entry);
      auto it = paths.find(number);
      // An empty path is cached too, so its number is not looked up again.
      if (it == paths.end()) it = paths.emplace(number, trim(index.path(number))).first;
      if (it->second.empty()) continue;
      out.push_back({ext.empty() ? base : base + "." + ext, it->second});
    }
    // Looked at only after the loop above, so the whole entries of a short read are kept.
    if (error != 0) return error == platform::kReadPastEnd ? 0 : error;
    // With 1000 entries and full reads, done goes to 600, then 1000.
    done += static_cast<uint32_t>(chunk.size() / kPathIndexEntrySize);
  }
  return 0;
}

}  // namespace korva::manager
