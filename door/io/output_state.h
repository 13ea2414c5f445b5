// The console output state every print goes through: the text of the next
// output, its mode and colours, the paging flags and the input line.
#pragma once

#include <cstdint>
#include <string>

#include "door/io/display_line.h"

namespace korva::door {

struct OutputState {
  std::string outText;
  int outMode = 0;  // 0 whole line, 1 partial, 2 partial then input colour
  int fgColor = 7;
  bool brightOn = false;
  int bgColor = 0;
  bool blinkOn = false;
  // The colour of the next output back to grey on black.
  void resetColor() {
    fgColor = 7;
    brightOn = false;
    bgColor = 0;
    blinkOn = false;
  }
  int prevFgColor = 7;
  bool prevBright = false;
  int prevBgColor = 0;
  bool prevBlink = false;
  std::string colorSequence;
  uint8_t localAttr = 7;
  uint8_t defaultColor = 7;
  std::string defaultColorSequence;
  std::string resetSequence;
  int localRow = 1;
  bool pagingOn = false;
  int lineCount = 0;
  bool noLineCount = false;
  bool nonStopMode = false;
  bool stopOutput = false;
  bool moreAnswered = false;
  bool moreHelpShown = false;
  bool eraseOnEnter = false;
  bool bellRequest = false;
  std::string inputText;
  int inputMaxLength = 12;
  std::string inputFirstChars;
  bool passwordEcho = false;

  // Display of a text file: a line that held "@MORE@" pauses, then its rest
  // is shown; the colour code @X00 saves the colour that @XFF restores.
  bool morePending = false;
  DisplayLine moreRest;
  int savedFgColor = 7;
  bool savedBright = false;
  int savedBgColor = 0;
  bool savedBlink = false;
};

}  // namespace korva::door
