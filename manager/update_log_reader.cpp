#include "manager/update_log_reader.h"

#include <algorithm>

namespace korva::manager {

int64_t TransferLogReader::nextReadSize() const { return std::min(kLogChunk, length_ - position_); }

std::string_view TransferLogReader::accept(std::string_view chunk) {
  int64_t size = static_cast<int64_t>(chunk.size());
  if (skipping_) {
    size_t lf = chunk.find('\n');
    if (lf == std::string_view::npos) {
      position_ += size;
    } else {
      position_ += static_cast<int64_t>(lf) + 1;
      lineStart_ = position_;
      skipping_ = false;
    }
    if (size == 0) position_ = length_;
    return {};
  }
  if (size < kLogChunk) {  // the rest of the log: the last chunk
    lastTextStart_ = position_;
    position_ = length_;
    return chunk;
  }
  if (chunk.back() == '\r') {
    position_ += size;
    if (position_ + 1 <= length_) ++position_;  // the CR's LF
    lineStart_ = position_;
    return chunk;
  }
  size_t lf = chunk.rfind('\n');
  if (lf == std::string_view::npos) {
    position_ += size;  // lineStart_ stays at the overlong line
    skipping_ = true;
    return {};
  }
  position_ += static_cast<int64_t>(lf) + 1;
  lineStart_ = position_;
  // The next chunk starts after that LF: a line ended by a stray CR behind
  // it is that chunk's, or it would be counted twice.
  return chunk.substr(0, lf + 1);
}

int64_t TransferLogReader::wholeLinesEnd(size_t lastTextLinesEnd) const {
  return lastTextStart_ >= 0 ? lastTextStart_ + static_cast<int64_t>(lastTextLinesEnd) : lineStart_;
}

}  // namespace korva::manager
