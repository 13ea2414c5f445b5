/*
 * Tells whether a log still begins with the part that was counted before. stampCountedLog hashes
 * the log up to header.logOffset and puts a tag and the hash into the header's reserved bytes;
 * checkCountedLog hashes the same stretch again and compares. The hash takes in the offset and up
 * to 4096 bytes from each end of the stretch, so its cost does not grow with the log. Both move
 * the log handle's position.
 */
#include "common/log_fingerprint.h"

#include <algorithm>
#include <optional>
#include <string>

#include "common/file_services.h"

namespace korva {
namespace {

constexpr int64_t kSample = 4096;
constexpr char kTag[] = "KF";

// FNV-1a over 64 bits: byte by byte, so the value never depends on the
// machine; a few kilobytes cost microseconds.
uint64_t mix(uint64_t h, const std::string& bytes) {
  for (unsigned char c : bytes) h = (h ^ c) * 0x100000001B3ull;
  return h;
}

bool readAt(FileServices& files, int handle, int64_t offset, int64_t size, std::string& out) {
  out.assign(static_cast<size_t>(size), '\0');
  // readBytes refuses an empty buffer with an error, so nothing to read has to succeed here; at
  // offset 0 the hash then covers the length alone.
  if (size == 0) return true;
  files.seekFile(handle, offset);
  if (files.fileError != 0) return false;
  files.readBytes(handle, out);
  return files.fileError == 0;
}

// The hash of the log up to `offset`, or nothing when it cannot be read.
std::optional<uint64_t> hashUpTo(FileServices& files, int handle, int64_t offset) {
  if (offset < 0) return std::nullopt;
  std::string head, tail;
  if (!readAt(files, handle, 0, std::min(offset, kSample), head)) return std::nullopt;
  // For offset 10000 the head is bytes 0 to 3999 plus the next 96, and the tail is 5904 to 9999.
  // For offset 3000 both are bytes 0 to 2999, which are then hashed twice.
  const int64_t tailStart = std::max<int64_t>(0, offset - kSample);
  if (!readAt(files, handle, tailStart, offset - tailStart, tail)) return std::nullopt;
  std::string length(8, '\0');
  // Shifted out lowest byte first, so the hash is the same on machines of either byte order.
  for (int i = 0; i < 8; ++i)
    length[i] = static_cast<char>((static_cast<uint64_t>(offset) >> (8 * i)) & 0xFF);
  return mix(mix(mix(0xCBF29CE484222325ull, length), head), tail);
}

}  // namespace

CountedLog checkCountedLog(FileServices& files, int logHandle, int64_t logLength,
                           const DatabaseHeader& header) {
  const std::string& reserved = header.reservedBytes;
  // Without the tag there is no fingerprint to compare, which is a different answer from a log
  // that changed.
  if (reserved.size() < 10 || reserved.compare(0, 2, kTag) != 0) return CountedLog::kUnknown;
  if (header.logOffset < 0 || header.logOffset > logLength) return CountedLog::kChanged;
  const std::optional<uint64_t> hash = hashUpTo(files, logHandle, header.logOffset);
  if (!hash) return CountedLog::kChanged;
  uint64_t stored = 0;
  // Runs from the highest byte down, undoing the lowest-first order in which stampCountedLog
  // stores the hash after the two tag bytes.
  for (int i = 7; i >= 0; --i) stored = (stored << 8) | static_cast<unsigned char>(reserved[2 + i]);
  return stored == *hash ? CountedLog::kSame : CountedLog::kChanged;
}

bool stampCountedLog(FileServices& files, int logHandle, DatabaseHeader& header) {
  const std::optional<uint64_t> hash = hashUpTo(files, logHandle, header.logOffset);
  if (!hash) return false;
  // logOffset must hold its final value before this call. The ten bytes replace everything
  // reservedBytes held; when hashing fails the header is left as it was.
  std::string reserved(10, '\0');
  reserved.replace(0, 2, kTag);
  for (int i = 0; i < 8; ++i) reserved[2 + i] = static_cast<char>((*hash >> (8 * i)) & 0xFF);
  header.reservedBytes = reserved;
  return true;
}

}  // namespace korva
