// A sysop's display file as lines, with no I/O: the file is read in chunks
// of 2048 bytes, and the reader says where each chunk starts and how long it
// is, takes its bytes and gives back the lines they hold.
//
// A CR LF, an LF or a CR alone ends a line. A chunk's lines are its whole
// ones: the line its end cuts is read again, whole, with the next chunk; a
// chunk with no line end at all is one line of its own, so that the display
// still advances. The last chunk's text after its last line end is a line
// too (as many editors save a file), and a DOS end-of-file mark after the
// text is no line. A byte order mark at the file's start is no part of the
// text. A line in UTF-8 (a Linux editor's) comes out in CP437, as DOS
// editors wrote the files, so every caller sees the characters the sysop
// typed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korva::door {

class DisplayFileReader {
 public:
  explicit DisplayFileReader(int64_t length) : length_(length) {}

  bool done() const { return done_; }
  // Where the next chunk starts, and how many bytes it takes.
  int64_t position() const { return position_; }
  int64_t chunkSize() const;
  // The lines of the chunk read at position(); `failed`: the read failed,
  // and this chunk is the last.
  std::vector<std::string> take(std::string chunk, bool failed);

 private:
  int64_t length_;
  int64_t position_ = 0;
  bool done_ = false;
  bool first_ = true;
  // The chunk before ended in a CR: an LF that begins this one is its own.
  bool afterCr_ = false;
};

}  // namespace korva::door
