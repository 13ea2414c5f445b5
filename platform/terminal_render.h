// The text screen drawn on an ANSI terminal, as a pure function.
#pragma once

#include <string>

#include "platform/screen_cells.h"

namespace korva::platform {

struct RenderOptions {
  bool utf8 = true;    // characters as UTF-8, else as CP437 bytes
  bool colour = true;  // PC colours as ANSI colours, else bold/reverse/blink
  // The terminal's size: a row or column past it is not drawn (a position
  // there would land on its last row or column and overwrite that), and the
  // cursor stays inside it.
  int rows = kScreenRows;
  int cols = kScreenCols;
};

// The bytes that turn a terminal showing `last` into one showing `next`:
// only cells that differ (every cell with `fullRepaint`), a position only
// where the next cell is not where the cursor stands, an attribute only
// when it changes, then the cursor's place and visibility. The terminal's
// attribute is taken as unknown at the start of each call.
std::string render(const ScreenCells& last, const ScreenCells& next, bool fullRepaint,
                   const RenderOptions& options);

// The SGR sequence for a PC attribute: low three bits the foreground (1 blue,
// 2 green, 4 red), bit 3 bright, bits 4-6 the background, bit 7 blink.
std::string attributeSequence(uint8_t attr, bool colour);

// What the terminal shows for a CP437 byte in video memory: the control
// range 1-31 and 127 have glyphs there, NUL is a blank.
std::string glyph(uint8_t ch, bool utf8);

}  // namespace korva::platform
