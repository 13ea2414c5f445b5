// The manager's walk over the transfer log: chunks of 16384 bytes, each cut
// back to its last LF so that the next chunk starts at a line. A line ends
// at LF, or at CR, after which the next line starts two bytes on (the CR
// LF of the host's own files); so an LF-only log reads as its CR LF twin.
#pragma once

#include <cstdint>
#include <string_view>

namespace korva {

constexpr int64_t kLogChunk = 16384;

class TransferLogReader {
 public:
  TransferLogReader(int64_t start, int64_t logLength)
      : position_(start), length_(logLength), lineStart_(start) {}

  bool done() const { return position_ >= length_; }
  // Where the next chunk is read, and how many bytes it takes.
  int64_t position() const { return position_; }
  int64_t nextReadSize() const;
  // Takes the chunk read at position() and moves on. Returns the text whose
  // lines are to be handled: up to where the next chunk starts, so that no
  // line is handled twice; text after its last line end is not a line.
  // A full chunk without any LF is the middle of an overlong line, which is
  // skipped up to the LF that ends it.
  std::string_view accept(std::string_view chunk);
  // Where the first line not yet read whole begins: once done(), the end of
  // the log's last complete line (a line the host is still writing is read
  // whole by the next run).
  int64_t wholeLinesEnd() const { return lineStart_; }

 private:
  int64_t position_;
  int64_t length_;
  int64_t lineStart_;
  bool skipping_ = false;
};

// Calls handle(line) for each line of `text`, in order, with the text
// before its line end. Returns where the line after the last one starts,
// at most text.size().
template <class Handle>
size_t forEachLogLine(std::string_view text, Handle&& handle) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    if (end == text.size()) return start;
    handle(text.substr(start, end - start));
    start = end + (text[end] == '\r' ? 2 : 1);
  }
  return text.size();
}

}  // namespace korva
