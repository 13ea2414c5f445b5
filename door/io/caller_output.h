// Every line to and from the caller: printing with colour and paging, the
// local mirror, and line input. All operations work on door.out.
#pragma once

#include "door/door.h"

namespace korva::door {

void printLine(Door& door);
void printBlankLine(Door& door);
void printLineNoPaging(Door& door);
void printBlankLineNoPaging(Door& door);
void writeLocal(Door& door);
void buildColorSequence(Door& door);
void inputLine(Door& door);
void showInputField(Door& door);
void eraseLine(Door& door);
void clearScreen(Door& door);
void sendRip(Door& door);

// Sets the colour and text of the next output in one call.
inline void setOutput(Door& door, int fg, bool bright, const std::string& text, int mode = 0) {
  door.out.fgColor = fg;
  door.out.brightOn = bright;
  door.out.outText = text;
  door.out.outMode = mode;
}

}  // namespace korva::door
