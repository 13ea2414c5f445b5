/*
 * Replaces control bytes one for one, so the text keeps its length.
 */
#include "common/safe_text.h"

namespace korva {

std::string printableText(std::string_view text) {
  std::string shown(text);
  for (char& ch : shown) {
    // As a signed char, a byte from 128 up would compare below 32.
    const unsigned char byte = static_cast<unsigned char>(ch);
    if (byte < 32 || byte == 127) ch = '?';
  }
  return shown;
}

}  // namespace korva
