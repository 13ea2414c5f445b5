// The manager's walk over the transfer log: chunks of 16384 bytes, each cut
// back to its last LF so that the next chunk starts at a line; lines end at
// CR and the next one starts two bytes later.
#pragma once

#include <cstdint>
#include <string_view>

namespace korva {

constexpr int64_t kLogChunk = 16384;

class TransferLogReader {
 public:
  TransferLogReader(int64_t start, int64_t logLength)
      : position_(start), length_(logLength) {}

  bool done() const { return position_ >= length_; }
  // Where the next chunk is read, and how many bytes it takes.
  int64_t position() const { return position_; }
  int64_t nextReadSize() const;
  // Takes the chunk read at position() and moves on. Returns the text whose
  // CR-ended lines are to be handled: up to where the next chunk starts, so
  // that no line is handled twice; text after its last CR is not a line.
  // A full chunk without any LF is the middle of an overlong line, which is
  // skipped up to the LF that ends it.
  std::string_view accept(std::string_view chunk);

 private:
  int64_t position_;
  int64_t length_;
  bool skipping_ = false;
};

// Calls handle(line) for each CR-ended line of `text`, in order.
template <class Handle>
void forEachLogLine(std::string_view text, Handle&& handle) {
  size_t start = 0;
  while (start < text.size()) {
    size_t cr = text.find('\r', start);
    if (cr == std::string_view::npos) return;
    handle(text.substr(start, cr - start));
    start = cr + 2;
  }
}

}  // namespace korva
