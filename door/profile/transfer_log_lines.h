// The lines of a chunk of the host's transfer log, cut as the database
// update cuts them (common/log_line_end.h). A line belongs to
// the chunk in which it ends; a line whose end was not written yet is no
// line. Nothing here parses or prints.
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

// The line that starts at `from` (the chunk's start, or where a line before
// it said the next one starts), when it ends in this chunk.
std::optional<LineSpan> lineFrom(const LogChunk& chunk, size_t from);

// Calls `onLine` for each line of the chunk from offset `from` (a line
// start) on that holds `text`, once per line even when the text occurs in it
// twice; `onLine` returns false to leave the chunk.
void forEachLineHolding(const LogChunk& chunk, const SubstringSearch& text, size_t from,
                        const std::function<bool(const LineSpan& line)>& onLine);

// Calls `onLine` for the last line of the chunk, then for the lines before
// it, until it returns false.
void forEachLineBackward(const LogChunk& chunk,
                         const std::function<bool(const LineSpan& line)>& onLine);

}  // namespace korva::door
