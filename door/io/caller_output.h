// Every line to and from the caller: printing with colour and paging, the
// local mirror, and line input. All operations work on door.out.
//
// Calling pattern: set the colour fields, outText and outMode, then print.
// printLine checks the carrier and the caller's time first and may end the
// run through abortSession; inputLine may end it through endSession (the
// keyboard time-out) or abortSession (carrier loss, end of time).
#pragma once

#include <string>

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

// The ANSI colour digit of PC colour 0..7. The table is its own inverse, so
// it also turns an ANSI colour digit (code minus 30) into the PC colour.
int ansiColorDigit(int color);

// Sends bytes to the caller unless the session is local.
void sendToCaller(Door& door, const std::string& bytes);
// writeLocal for a text other than outText, with mode 0 (whole line) or
// 1/2 (partial line).
void writeLocalText(Door& door, const std::string& text, int mode);

}  // namespace korva::door
