#include "door/profile/error_message.h"

namespace korva::door {

void showErrorMessage(Door& door, const std::string& text, bool blankLineFirst) {
  if (blankLineFirst) door.terminal.printBlank();
  door.terminal.alert(kErrorStyle, text);
}

void showAndLogErrorMessage(Door& door, const std::string& text, bool blankLineFirst) {
  showErrorMessage(door, text, blankLineFirst);
  door.terminal.log(text);
}

}  // namespace korva::door
