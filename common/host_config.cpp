/*
 * Copies the configuration's leading lines into a vector, up to lastLine or the end of the bytes,
 * and hands them out by 1-based number.
 */
#include "common/host_config.h"

#include "common/text_lines.h"

namespace korva {

HostConfigLines::HostConfigLines(std::string_view bytes, int lastLine) {
  size_t start = 0;
  std::string_view text;
  while (static_cast<int>(lines_.size()) < lastLine && nextTextLine(bytes, start, text))
    lines_.emplace_back(text);
}

std::string HostConfigLines::line(int number) const {
  if (number < 1 || number > static_cast<int>(lines_.size())) return std::string();
  return lines_[static_cast<size_t>(number - 1)];
}

}  // namespace korva
