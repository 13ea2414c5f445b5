/*
 * Cuts text into lines by searching for the next CR or LF and moving the caller's position past
 * it.
 */
#include "common/text_lines.h"

namespace korva {

bool nextTextLine(std::string_view text, size_t& pos, std::string_view& line) {
  if (pos >= text.size()) return false;
  const size_t end = text.find_first_of("\r\n", pos);
  if (end == std::string_view::npos) return false;
  line = text.substr(pos, end - pos);
  pos = end + 1;
  if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
  return true;
}

}  // namespace korva
