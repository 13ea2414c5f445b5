/*
 * Cuts a display file, handed over chunk by chunk, into CP437 lines. chunkSize gives the bytes to
 * read at position_, and take must get that chunk before the size is asked again, since it moves
 * position_ on. An unfinished last line is left for the next chunk.
 */
#include "door/io/display_file_reader.h"

#include <string_view>

#include "common/text_lines.h"
#include "platform/link_utf8.h"

namespace korva::door {

namespace {

constexpr int64_t kDisplayChunk = 2048;
constexpr char kEndOfFile = '\x1A';

std::string asCp437(std::string_view line) {
  return platform::looksLikeUtf8(line) ? platform::utf8ToCp437(line) : std::string(line);
}

// Where the text after the chunk's last line end begins: one past its last
// LF or CR; npos when it has none.
size_t pastLastLineEnd(const std::string& chunk) {
  const size_t end = chunk.find_last_of("\r\n");
  return end == std::string::npos ? end : end + 1;
}

}  // namespace

int64_t DisplayFileReader::chunkSize() const {
  return length_ - position_ >= kDisplayChunk ? kDisplayChunk : length_ - position_;
}

std::vector<std::string> DisplayFileReader::take(std::string chunk, bool failed) {
  bool wholeTail = false;
  if (length_ - position_ >= kDisplayChunk) {
    done_ = failed;
    const size_t cut = pastLastLineEnd(chunk);
    // With the last line end at index 2000 of 2048 bytes, position_ moves by 2001 and the other 47
    // bytes are read again. A chunk without one is taken whole, or position_ would never move.
    if (cut != std::string::npos) {
      position_ += static_cast<int64_t>(cut);
    } else {
      position_ += kDisplayChunk;
      wholeTail = true;
    }
  } else {
    done_ = true;
    wholeTail = true;
    if (!chunk.empty() && chunk.back() == kEndOfFile) chunk.pop_back();
  }
  // A CR LF pair split between two chunks would otherwise give an extra empty line.
  size_t pos = afterCr_ && !chunk.empty() && chunk[0] == '\n' ? 1 : 0;
  if (first_) pos = byteOrderMarkLength(chunk);
  first_ = false;
  afterCr_ = !chunk.empty() && chunk.back() == '\r';

  std::vector<std::string> lines;
  std::string_view line;
  while (nextTextLine(chunk, pos, line)) lines.push_back(asCp437(line));
  if (wholeTail && pos < chunk.size())
    lines.push_back(asCp437(std::string_view(chunk).substr(pos)));
  return lines;
}

}  // namespace korva::door
