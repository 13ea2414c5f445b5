// Lines of the text files the programs read whole or in chunks: each line
// ends at CR LF as DOS writes it, at LF alone as Linux tools write it, or at
// a CR alone (the byte after it begins the next line, as FileServices'
// readLine has it); text after the last line end is no line. A file of CR LF
// lines reads exactly as when a line ran up to its CR and the next began two
// bytes later.
#pragma once

#include <cstddef>
#include <string_view>

namespace korva {

// The line of `text` that starts at `pos`. False when no line end follows
// (`pos` and `line` stay as they were); else `line` is the text before the
// end and `pos` the start of the next line.
bool nextTextLine(std::string_view text, size_t& pos, std::string_view& line);

// The UTF-8 byte order mark that some editors put at the start of a text
// file; it is no part of the file's first line.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// How many bytes of it `text` starts with: 3 or 0.
inline size_t byteOrderMarkLength(std::string_view text) {
  return text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
}

}  // namespace korva
