#include "door/profile/transfer_log_chunks.h"

#include <string.h>

#include <algorithm>

namespace korva::door {

namespace {

// The part of the log held in memory: `bytes` from `start` on.
class LogWindow {
 public:
  LogWindow(int64_t logLength, std::string& bytes, const LogReader& read)
      : logLength_(logLength), bytes_(bytes), read_(read) {
    bytes_.clear();
  }

  // Up to `size` bytes at `offset`: fewer only when the log gave no more.
  // A range the window does not hold is read anew from `offset`: chunks only
  // move forward, so the window does too, and a range that a short read left
  // out is tried again, as a chunk read on its own would be.
  std::string_view at(int64_t offset, size_t size) {
    if (!holds(offset, size)) {
      const int64_t want = std::clamp<int64_t>(logLength_ - offset, 0, kLogBlockSize);
      bytes_.resize(static_cast<size_t>(want));
      start_ = offset;
      filled_ = true;
      read_(offset, bytes_);
    }
    const size_t from = static_cast<size_t>(offset - start_);
    return std::string_view(bytes_).substr(std::min(from, bytes_.size()), size);
  }

 private:
  bool holds(int64_t offset, size_t size) const {
    return filled_ && offset >= start_ &&
           offset + static_cast<int64_t>(size) <= start_ + static_cast<int64_t>(bytes_.size());
  }

  const int64_t logLength_;
  std::string& bytes_;
  const LogReader& read_;
  int64_t start_ = 0;
  bool filled_ = false;
};

}  // namespace

LogWalkEnd walkLogChunks(int64_t logLength, int64_t start, std::string& block,
                         const LogReader& read, const LogChunkHandler& handle) {
  LogWindow window(logLength, block, read);
  int64_t position = start;
  bool first = true;
  for (;;) {
    LogChunk chunk;
    chunk.first = first;
    chunk.offset = position;
    first = false;
    const int64_t remaining = logLength - position;
    if (remaining >= static_cast<int64_t>(kLogChunkSize)) {
      chunk.bytes = window.at(position, kLogChunkSize);
      if (chunk.bytes.size() != kLogChunkSize) return LogWalkEnd::kReadFailed;
      position += kLogChunkSize;
      if (chunk.bytes.back() == '\r') {
        // The LF of that CR belongs to this chunk's last line.
        if (position < logLength) ++position;
        chunk.completeEnd = kLogChunkSize;
      } else {
        const void* lf = memrchr(chunk.bytes.data(), '\n', chunk.bytes.size());
        if (lf == nullptr) return LogWalkEnd::kLineTooLong;
        chunk.completeEnd = static_cast<const char*>(lf) - chunk.bytes.data() + 1;
        position -= static_cast<int64_t>(kLogChunkSize - chunk.completeEnd);
      }
      chunk.last = position >= logLength;
    } else {
      chunk.bytes = window.at(position, static_cast<size_t>(std::max<int64_t>(remaining, 0)));
      chunk.completeEnd = chunk.bytes.size();
      chunk.last = true;
    }
    if (!handle(chunk)) return LogWalkEnd::kStopped;
    if (chunk.last) return LogWalkEnd::kEndOfLog;
  }
}

}  // namespace korva::door
