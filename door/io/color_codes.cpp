/*
 * Splits a display line into the text before its first colour code and one entry per code, each
 * with the text behind it. Candidates come from the line's own search for file text, so codes
 * inside macro values stay plain text.
 */
#include "door/io/color_codes.h"

namespace korva::door {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A code needs its two digit positions inside the line, in the file's own
// text as its "@X" is.
size_t findCode(const DisplayLine& line, size_t from) {
  for (size_t at = line.findMarkup("@X", from); at != std::string::npos;
       at = line.findMarkup("@X", at + 1)) {
    if (line.isFileText(at + 2, 2)) return at;
  }
  return std::string::npos;
}

}  // namespace

std::string ColorLine::plainText() const {
  std::string text = lead;
  for (const ColorCode& code : codes) text += code.text;
  return text;
}

ColorLine splitColorCodes(const DisplayLine& displayLine) {
  const std::string& line = displayLine.text();
  ColorLine result;
  size_t at = findCode(displayLine, 0);
  // With no code, `at` is npos and the whole line becomes the lead.
  result.lead = line.substr(0, at);
  while (at != std::string::npos) {
    ColorCode code;
    code.background = hexDigit(line[at + 2]);
    code.foreground = hexDigit(line[at + 3]);
    size_t next = findCode(displayLine, at + 4);
    // For "@X0Ahi@X07", `at` is 0 and `next` is 6, which leaves two bytes, "hi".
    code.text = line.substr(at + 4, next == std::string::npos ? std::string::npos : next - at - 4);
    result.codes.push_back(std::move(code));
    at = next;
  }
  return result;
}

}  // namespace korva::door
