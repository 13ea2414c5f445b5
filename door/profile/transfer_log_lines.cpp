#include "door/profile/transfer_log_lines.h"

#include "common/log_line_end.h"

namespace korva::door {

namespace {

// The line that starts at `begin`, ending at its first line end at or after
// `from`, when that end lies before the chunk's complete end.
std::optional<LineSpan> lineEndingAfter(const LogChunk& chunk, size_t begin, size_t from) {
  const std::string_view bytes = chunk.bytes;
  size_t end = from;
  while (end < bytes.size() && !isLogLineEnd(bytes[end])) ++end;
  // A line that ends in the piece read again with the next chunk is read
  // there; one without an end is still being written.
  if (end >= chunk.completeEnd) return std::nullopt;
  return LineSpan{begin, end, nextLineStart(bytes, end)};
}

// Where the line that holds the byte at `at` starts, as a reading of the
// lines from the chunk's start would find it, or `at` + 1 when that byte is
// the one passed over after a CR. Only the line ends just before `at` tell:
// the first of them ends the text before them, which is a line's (or the
// chunk starts there).
size_t lineStartOf(std::string_view bytes, size_t at) {
  size_t text = at;
  while (text > 0 && !isLogLineEnd(bytes[text - 1])) --text;
  size_t ends = text;
  while (ends > 0 && isLogLineEnd(bytes[ends - 1])) --ends;
  size_t start = ends;
  while (start < text) start = nextLineStart(bytes, start);
  return start;
}

}  // namespace

std::optional<LineSpan> lineFrom(const LogChunk& chunk, size_t from) {
  if (from >= chunk.completeEnd) return std::nullopt;
  return lineEndingAfter(chunk, from, from);
}

void forEachLineHolding(const LogChunk& chunk, const SubstringSearch& text, size_t from,
                        const std::function<bool(const LineSpan& line)>& onLine) {
  const std::string_view bytes = chunk.bytes;
  while (from < bytes.size()) {
    const size_t hit = text.find(bytes, from);
    if (hit == SubstringSearch::npos) return;
    const size_t begin = lineStartOf(bytes, hit);
    if (begin > hit) {  // the text's first byte is the one passed over
      from = hit + 1;
      continue;
    }
    const std::optional<LineSpan> line = lineEndingAfter(chunk, begin, hit);
    if (!line || !onLine(*line)) return;
    from = line->next;
  }
}

void forEachLineBackward(const LogChunk& chunk,
                         const std::function<bool(const LineSpan& line)>& onLine) {
  const std::string_view bytes = chunk.bytes;
  // The chunk's own lines end before its complete end.
  size_t limit = std::min(chunk.completeEnd, bytes.size());
  for (;;) {
    // The run of line ends that holds the last one before the limit.
    size_t runEnd = limit;
    while (runEnd > 0 && !isLogLineEnd(bytes[runEnd - 1])) --runEnd;
    if (runEnd == 0) return;
    size_t run = runEnd - 1;
    while (run > 0 && isLogLineEnd(bytes[run - 1])) --run;
    // Its first byte ends a line (or the chunk starts there); the rest are
    // passed over or end empty lines. The last of them ends the line sought.
    size_t end = run, next = run;
    while (next < runEnd) {
      end = next;
      next = nextLineStart(bytes, next);
    }
    const size_t begin = end > run ? end : run == 0 ? 0 : lineStartOf(bytes, run - 1);
    if (!onLine(LineSpan{begin, end, next})) return;
    limit = begin;
  }
}

}  // namespace korva::door
