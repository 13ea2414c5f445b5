/*
 * Shows an error text to the caller and, in the second form, logs it too; the optional blank line
 * goes to the screen only.
 */
#include "door/profile/error_message.h"

namespace korva::door {

void showErrorMessage(CallerTerminal& terminal, const std::string& text, bool blankLineFirst) {
  if (blankLineFirst) terminal.printBlank();
  terminal.alert(kErrorStyle, text);
}

void showAndLogErrorMessage(CallerTerminal& terminal, const std::string& text,
                            bool blankLineFirst) {
  showErrorMessage(terminal, text, blankLineFirst);
  terminal.logWhole(text);
}

}  // namespace korva::door
