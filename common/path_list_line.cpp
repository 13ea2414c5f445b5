/*
 * Narrows a view of the line from both ends and copies only what is left, so blanks inside a path
 * stay.
 */
#include "common/path_list_line.h"

#include <string_view>

namespace korva {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\0'; }

}  // namespace

std::string pathListLocation(const std::string& line, bool firstLine) {
  std::string_view text = line;
  // The mark must go first, since it is not a blank and would shield any blanks behind it.
  if (firstLine && text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace korva
