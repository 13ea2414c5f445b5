// The lines of a chunk of the host's transfer log. A line ends at its first
// CR or LF, and a CR with the LF after it is one line end, so that a log
// written with LF alone reads as its CR LF twin. A line belongs to the chunk
// in which it ends; a line whose end was not written yet is no line.
// Nothing here parses or prints.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include "common/substring_search.h"
#include "door/profile/transfer_log_chunks.h"

namespace korva::door {

// A line of a chunk: bytes [begin, end) without the line end; the next line
// starts at `next`.
struct LineSpan {
  size_t begin = 0;
  size_t end = 0;
  size_t next = 0;

  std::string_view text(const LogChunk& chunk) const {
    return chunk.bytes.substr(begin, end - begin);
  }
};

// The line that starts at `from`, when it ends in this chunk.
std::optional<LineSpan> lineFrom(const LogChunk& chunk, size_t from);

// Calls `onLine` for each line of the chunk from offset `from` on that holds
// `text`, once per line even when the text occurs in it twice; `onLine`
// returns false to leave the chunk.
void forEachLineHolding(const LogChunk& chunk, const SubstringSearch& text, size_t from,
                        const std::function<bool(const LineSpan& line)>& onLine);

// Calls `onLine` for the lines of the chunk from the last back to the first,
// until it returns false.
void forEachLineBackward(const LogChunk& chunk,
                         const std::function<bool(const LineSpan& line)>& onLine);

}  // namespace korva::door
