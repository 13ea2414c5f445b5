#include "door/profile/transfer_log_lines.h"

namespace korva::door {

namespace {

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// The line whose bytes run from `begin` to its first line end at or after
// `from`, when that end lies before the chunk's complete end.
std::optional<LineSpan> lineEndingAfter(const LogChunk& chunk, size_t begin, size_t from) {
  const std::string_view bytes = chunk.bytes;
  size_t end = from;
  while (end < bytes.size() && !isLineEnd(bytes[end])) ++end;
  // A line that ends in the piece read again with the next chunk is read
  // there; one without an end is still being written.
  if (end >= chunk.completeEnd) return std::nullopt;
  size_t next = end + 1;
  if (bytes[end] == '\r' && next < bytes.size() && bytes[next] == '\n') ++next;
  return LineSpan{begin, end, next};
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
    size_t begin = hit;
    while (begin > 0 && !isLineEnd(bytes[begin - 1])) --begin;
    const std::optional<LineSpan> line = lineEndingAfter(chunk, begin, hit);
    if (!line || !onLine(*line)) return;
    from = line->next;
  }
}

void forEachLineBackward(const LogChunk& chunk,
                         const std::function<bool(const LineSpan& line)>& onLine) {
  const std::string_view bytes = chunk.bytes;
  // The last line end of the chunk's own lines.
  size_t end = std::min(chunk.completeEnd, bytes.size());
  while (end > 0 && !isLineEnd(bytes[end - 1])) --end;
  while (end > 0) {
    // `end` is just past a line end; step over it (CR LF as one).
    size_t lineEnd = end - 1;
    if (bytes[lineEnd] == '\n' && lineEnd > 0 && bytes[lineEnd - 1] == '\r') --lineEnd;
    size_t begin = lineEnd;
    while (begin > 0 && !isLineEnd(bytes[begin - 1])) --begin;
    if (!onLine(LineSpan{begin, lineEnd, end})) return;
    end = begin;
  }
}

}  // namespace korva::door
