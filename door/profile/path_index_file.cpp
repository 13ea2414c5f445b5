#include "door/profile/path_index_file.h"

#include <algorithm>
#include <cstdint>

#include "common/text_ops.h"

namespace korva::door {
namespace {

constexpr int64_t kIndexHeaderSize = 128;
constexpr int64_t kEntrySize = 13;
constexpr int64_t kPathSize = 64;
constexpr uint32_t kEntriesPerBlock = 600;  // 7800 bytes
constexpr size_t kLayoutMarkOffset = 127;

uint32_t unsigned16(const std::string& bytes, size_t offset) {
  return static_cast<unsigned char>(bytes[offset]) |
         (static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

// The entry number to start from: the first entry of the name's letter,
// the Z group for anything above Z, entry 0 for anything below A.
uint32_t firstEntryFor(const std::string& header, int c) {
  int position = std::min(2 * (c - 64) + 1, 53);
  return position >= 3 ? unsigned16(header, position - 1) : 0;
}

// Finds the key at any byte position of the block; the 13 bytes from the
// hit must lie in the block for the path number to be taken.
int64_t findKey(const std::string& block, const std::string& key) {
  for (size_t at = block.find(key); at != std::string::npos; at = block.find(key, at + 1)) {
    if (at + kEntrySize <= block.size()) return static_cast<int64_t>(at);
  }
  return -1;
}

std::string readPath(FileServices& files, int handle, uint32_t entries, uint32_t pathNumber) {
  files.seekFile(handle, kIndexHeaderSize + kEntrySize * entries + kPathSize * pathNumber);
  std::string path(kPathSize, '\0');
  files.readBytes(handle, path);
  return files.fileError != 0 ? std::string() : trimRight(path);
}

}  // namespace

std::string pathIndexKey(const std::string& name) {
  size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  if (base.size() > 8 || extension.size() > 3) return std::string();
  base.resize(8, ' ');
  extension.resize(3, ' ');
  return base + extension;
}

std::string lookUpPathIndex(FileServices& files, const std::string& indexPath,
                            const std::string& name) {
  std::string key = pathIndexKey(name);
  if (name.empty() || key.empty()) return std::string();
  int handle = files.openFile(indexPath, platform::kRead, platform::kDenyNone);
  if (handle < 0) return std::string();

  std::string found;
  std::string header(kIndexHeaderSize, '\0');
  files.readBytes(handle, header);
  if (files.fileError == 0 && header[kLayoutMarkOffset] != 1) {
    uint32_t entries = unsigned16(header, 0);
    int c = static_cast<unsigned char>(name[0]);
    uint32_t next = firstEntryFor(header, c);
    int lowest = std::max(c, 64);
    files.seekFile(handle, kIndexHeaderSize + kEntrySize * next);
    std::string block;
    while (next < entries) {
      uint32_t count = std::min(entries - next, kEntriesPerBlock);
      bool lastBlock = entries - next < kEntriesPerBlock;
      block.assign(kEntrySize * count, '\0');
      files.readBytes(handle, block);
      if (files.fileError != 0) break;
      next += count;
      int64_t hit = findKey(block, key);
      if (hit >= 0) {
        found = readPath(files, handle, entries, unsigned16(block, hit + 11));
        break;
      }
      if (lastBlock) break;
      int lastFirst = static_cast<unsigned char>(block[kEntrySize * (count - 1)]);
      if (c < 91 && lastFirst > lowest) break;
    }
  }
  files.closeFile(handle);
  return found;
}

}  // namespace korva::door
