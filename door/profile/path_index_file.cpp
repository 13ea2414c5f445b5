#include "door/profile/path_index_file.h"

#include <algorithm>
#include <cstdint>

#include "common/file_name_case.h"

namespace korva::door {
namespace {

constexpr uint32_t kEntriesPerBlock = 600;  // 7800 bytes

// Finds the key at any byte position of the block; the 13 bytes from the
// hit must lie in the block for the path number to be taken.
int64_t findKey(const std::string& block, const std::string& key) {
  for (size_t at = block.find(key); at != std::string::npos; at = block.find(key, at + 1)) {
    if (at + kPathIndexEntrySize <= block.size()) return static_cast<int64_t>(at);
  }
  return -1;
}

}  // namespace

// The host writes its index in capitals; a name asked for in any case (and
// an index some tool wrote in small letters) finds its entry: key and
// entries are compared folded, the path number taken from the entry as read.
std::string lookUpPathIndex(FileServices& files, const std::string& indexPath,
                            const std::string& name) {
  const std::string key = pathIndexKey(foldedName(name));
  if (name.empty() || key.empty()) return std::string();
  PathIndexFile index(files, indexPath);
  if (!index.readable()) return std::string();
  const uint32_t entries = index.entryCount();
  const int c = static_cast<unsigned char>(foldNameByte(name[0]));
  const int lowest = std::max(c, 64);
  std::string block;
  for (uint32_t next = index.firstEntryFor(c); next < entries;) {
    const uint32_t count = std::min(entries - next, kEntriesPerBlock);
    const bool lastBlock = entries - next < kEntriesPerBlock;
    if (index.readEntries(next, count, block) != 0) break;
    next += count;
    const int64_t hit = findKey(foldedName(block), key);
    if (hit >= 0) return index.path(pathIndexEntryPath(std::string_view(block).substr(hit)));
    if (lastBlock) break;
    const int lastFirst =
        static_cast<unsigned char>(foldNameByte(block[kPathIndexEntrySize * (count - 1)]));
    if (c < 91 && lastFirst > lowest) break;
  }
  return std::string();
}

}  // namespace korva::door
