// The "@X" colour codes of display files: "@X" and two digits, background
// then foreground, 0-F each; 8-F mean blinking (background) or bright
// (foreground). A digit that is not hexadecimal keeps the value that
// position had in the code before. Only the file's own text holds codes:
// one that a macro's value holds, wholly or in part, is text.
#pragma once

#include <string>
#include <vector>

#include "door/io/display_line.h"

namespace korva::door {

struct ColorCode {
  int background = 0;  // 0-15, or -1 for "as before"
  int foreground = 0;
  std::string text;  // what follows the code, up to the next one
};

struct ColorLine {
  std::string lead;  // text before the first code
  std::vector<ColorCode> codes;
  // The line with every code removed.
  std::string plainText() const;
};

ColorLine splitColorCodes(const DisplayLine& line);

}  // namespace korva::door
