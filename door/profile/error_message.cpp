#include "door/profile/error_message.h"

#include "door/io/caller_output.h"
#include "door/io/local_console.h"

namespace korva::door {

void showErrorMessage(Door& door, const std::string& text, bool blankLineFirst) {
  if (blankLineFirst) printBlankLine(door);
  door.out.bellRequest = true;
  setOutput(door, 4, true, text);
  printLine(door);
}

void showAndLogErrorMessage(Door& door, const std::string& text, bool blankLineFirst) {
  showErrorMessage(door, text, blankLineFirst);
  door.out.outText = text;
  logLine(door);
}

}  // namespace korva::door
