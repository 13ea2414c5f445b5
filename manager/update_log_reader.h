// The manager's walk over the transfer log in chunks of 16384 bytes, each
// cut back to its last LF so that the next chunk starts at a line; a full
// chunk without any LF is the middle of an overlong line, which is skipped
// up to the LF that ends it. Lines end as common/log_line_end.h says.
#pragma once

#include <cstdint>
#include <string_view>

namespace korva::manager {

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
  std::string_view accept(std::string_view chunk);
  // Once done(): where the first line not read whole begins (a line the
  // host is still writing is read whole by the next run), given where in
  // the last text accept() returned the line after its last line starts.
  int64_t wholeLinesEnd(size_t lastTextLinesEnd) const;

 private:
  int64_t position_;
  int64_t length_;
  int64_t lineStart_;           // after the last full chunk, or at the overlong line
  int64_t lastTextStart_ = -1;  // of the log's last chunk, once it was read
  bool skipping_ = false;
};

}  // namespace korva::manager
