/*
 * Pads text with blanks on the right; longer text is returned uncut.
 */
#include "door/profile/profile_texts.h"

namespace korva::door {

std::string padRight(const std::string& text, size_t width) {
  if (text.size() >= width) return text;
  return text + std::string(width - text.size(), ' ');
}

}  // namespace korva::door
