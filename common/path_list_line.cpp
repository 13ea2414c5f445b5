/*
 * Narrows a view of the line from both ends and copies only what is left.
 */
#include "common/path_list_line.h"

#include <string_view>

#include "common/text_lines.h"

namespace korva {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\0'; }

}  // namespace

std::string pathListLocation(const std::string& line, bool firstLine) {
  std::string_view text = line;
  // The mark goes first, since it would shield blanks behind it from the trimming.
  if (firstLine) text.remove_prefix(byteOrderMarkLength(text));
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace korva
