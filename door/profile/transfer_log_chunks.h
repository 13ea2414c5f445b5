// The walk over the host's transfer log in chunks of 12288 bytes. A full
// chunk is cut back to its last line end, so that no line is split: the
// bytes after it are read again with the next chunk, and a full chunk
// without any LF holds a line longer than the door reads. The rest of the
// log after the last full chunk is taken as it comes, as the host may be
// writing it.
//
// The file is read in blocks of 1 MB and the chunks are cut from memory, so
// a chunk costs no read and no seek of its own; which bytes each chunk holds
// is the same as if it had been read alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace korva::door {

constexpr size_t kLogChunkSize = 12288;
constexpr size_t kLogBlockSize = size_t{1} << 20;

// One chunk of the walk. Lines that end before `completeEnd` belong to this
// chunk; the rest is read again at the start of the next one.
struct LogChunk {
  std::string_view bytes;  // valid until the handler returns
  int64_t offset = 0;      // of its first byte in the log
  size_t completeEnd = 0;
  bool first = false;
  bool last = false;
};

enum class LogWalkEnd {
  kEndOfLog,
  kStopped,      // the chunk handler asked to stop
  kReadFailed,   // a full chunk could not be read
  kLineTooLong,  // a full chunk holds no LF
};

// Reads `block.size()` bytes at `offset` into `block`. On a failed or short
// read it keeps the bytes that came, shrinks `block` to them and returns
// false.
using LogReader = std::function<bool(int64_t offset, std::string& block)>;
// Returns false to end the walk after this chunk.
using LogChunkHandler = std::function<bool(const LogChunk& chunk)>;

// Walks the log from `start` to `logLength`, reading through `block` (at
// most kLogBlockSize bytes). A log that ends right at a full chunk's end
// gives no empty chunk after it; an empty log gives one empty chunk.
LogWalkEnd walkLogChunks(int64_t logLength, int64_t start, std::string& block,
                         const LogReader& read, const LogChunkHandler& handle);

}  // namespace korva::door
