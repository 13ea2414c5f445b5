/*
 * Opens a path index and reads its header once, then finds entries and paths by offsets computed
 * from the entry count. A lookup can build a key with pathIndexKey, start at firstEntryFor,
 * compare the entries from readEntries, and pass the matching entry's number to path. Both reading
 * methods seek first, so they can be called in any order.
 */
#include "common/path_index.h"

#include <algorithm>

#include "common/text_ops.h"

namespace korva {
namespace {

constexpr int64_t kHeaderSize = 128;
constexpr int64_t kPathSize = 64;
constexpr size_t kLayoutMarkOffset = 127;  // 1 in the host's newer layout

uint16_t unsigned16(std::string_view bytes, size_t offset) {
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                               (static_cast<unsigned char>(bytes[offset + 1]) << 8));
}

}  // namespace

std::string pathIndexKey(const std::string& name) {
  // The first dot splits the name, so "A.B.ZIP" has the extension "B.ZIP", which is too long, and
  // gets no key.
  size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  if (base.size() > 8 || extension.size() > 3) return std::string();
  base.resize(8, ' ');
  extension.resize(3, ' ');
  return base + extension;
}

std::string_view pathIndexEntryKey(std::string_view entry) { return entry.substr(0, 11); }

uint16_t pathIndexEntryPath(std::string_view entry) { return unsigned16(entry, 11); }

PathIndexFile::PathIndexFile(FileServices& files, const std::string& path)
    : files_(files), header_(kHeaderSize, '\0') {
  handle_ = files_.openFile(path, platform::kRead, platform::kDenyNone);
  if (handle_ < 0) {
    error_ = files_.fileError;
    return;
  }
  files_.readBytes(handle_, header_);
  error_ = files_.fileError;
  if (error_ != 0) return;
  newerLayout_ = header_[kLayoutMarkOffset] == 1;
  entries_ = unsigned16(header_, 0);
}

PathIndexFile::~PathIndexFile() {
  if (handle_ < 0) return;
  // Closing sets fileError, so the earlier error is put back for a caller who looks at it after
  // this object is gone.
  const int error = files_.fileError;
  files_.closeFile(handle_);
  files_.fileError = error;
}

uint32_t PathIndexFile::firstEntryFor(int c) const {
  // This is a 1-based byte position: 'A' (65) gives 3, offset 2, and 'Z' (90) gives 53, offset 52.
  // Lower-case letters are capped at 53 too.
  const int position = std::min(2 * (c - 64) + 1, 53);
  return position >= 3 ? unsigned16(header_, static_cast<size_t>(position - 1)) : 0;
}

int PathIndexFile::readEntries(uint32_t first, uint32_t count, std::string& block) {
  block.clear();
  if (!readable()) return error_ != 0 ? error_ : platform::kReadPastEnd;
  files_.seekFile(handle_, kHeaderSize + kPathIndexEntrySize * first);
  if (files_.fileError != 0) return files_.fileError;
  block.resize(static_cast<size_t>(kPathIndexEntrySize * count));
  files_.readBytes(handle_, block);
  // readBytes has cut the block to what arrived; 30 bytes become 26, two whole entries.
  block.resize(block.size() - block.size() % kPathIndexEntrySize);
  return files_.fileError;
}

std::string PathIndexFile::path(uint16_t number) {
  if (!readable()) return std::string();
  // With 100 entries, path 2 starts at 128 + 1300 + 128 = 1556.
  files_.seekFile(handle_, kHeaderSize + kPathIndexEntrySize * entries_ + kPathSize * number);
  std::string text(kPathSize, '\0');
  if (files_.fileError == 0) files_.readBytes(handle_, text);
  return files_.fileError != 0 ? std::string() : trimRight(text);
}

}  // namespace korva
