/*
 * Keeps a line's bytes beside one flag per byte that tells whether a macro's value supplied it.
 * Edits change both at the same place so they stay equally long, and a search accepts a match only
 * when none of its bytes is flagged.
 */
#include "door/io/display_line.h"

#include <algorithm>

namespace korva::door {

DisplayLine::DisplayLine(std::string fileText)
    : text_(std::move(fileText)), fromValue_(text_.size(), false) {}

bool DisplayLine::isFileText(size_t pos, size_t count) const {
  // Comparing with the remaining length avoids a sum that could wrap for a huge `count`.
  if (pos > text_.size() || count > text_.size() - pos) return false;
  const auto first = fromValue_.begin() + static_cast<std::ptrdiff_t>(pos);
  return std::none_of(first, first + static_cast<std::ptrdiff_t>(count),
                      [](bool value) { return value; });
}

size_t DisplayLine::findMarkup(std::string_view what, size_t from) const {
  for (size_t at = text_.find(what, from); at != std::string::npos; at = text_.find(what, at + 1)) {
    if (isFileText(at, what.size())) return at;
  }
  return std::string::npos;
}

void DisplayLine::replaceWithValue(size_t pos, size_t count, const std::string& value) {
  text_.replace(pos, count, value);
  const auto at = fromValue_.begin() + static_cast<std::ptrdiff_t>(pos);
  // The vector does not shorten `count` as the string does, so the range must lie inside the line.
  fromValue_.erase(at, at + static_cast<std::ptrdiff_t>(count));
  fromValue_.insert(fromValue_.begin() + static_cast<std::ptrdiff_t>(pos), value.size(), true);
}

void DisplayLine::erase(size_t pos, size_t count) {
  // Needs `pos` within the line, or the subtraction wraps.
  count = std::min(count, text_.size() - pos);
  text_.erase(pos, count);
  const auto at = fromValue_.begin() + static_cast<std::ptrdiff_t>(pos);
  fromValue_.erase(at, at + static_cast<std::ptrdiff_t>(count));
}

DisplayLine DisplayLine::substr(size_t pos, size_t count) const {
  DisplayLine part;
  part.text_ = text_.substr(pos, count);
  const auto first = fromValue_.begin() + static_cast<std::ptrdiff_t>(pos);
  part.fromValue_.assign(first, first + static_cast<std::ptrdiff_t>(part.text_.size()));
  return part;
}

}  // namespace korva::door
