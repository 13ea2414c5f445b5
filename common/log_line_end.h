// Where the lines of the host's transfer log end, for every reader of it: a
// line ends at its first CR or LF; after an LF the next line starts at
// once, after a CR two bytes on (past the LF of the host's CR LF). So a log
// written with LF alone reads as its CR LF twin, and a CR that no LF
// follows takes the byte after it along.
#pragma once

#include <cstddef>
#include <string_view>

namespace korva {

inline bool isLogLineEnd(char c) { return c == '\r' || c == '\n'; }

// Where the line after the line end at `text[end]` starts.
inline size_t nextLineStart(const char* text, size_t end) {
  return end + (text[end] == '\r' ? 2 : 1);
}
inline size_t nextLineStart(std::string_view text, size_t end) {
  return nextLineStart(text.data(), end);
}

}  // namespace korva
