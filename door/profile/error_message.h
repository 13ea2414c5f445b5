// How the profile commands tell the caller why a request went no further.
#pragma once

#include <string>

#include "door/io/caller_terminal.h"

namespace korva::door {

// An empty line (unless left out), then the text in red, bright, with the
// bell.
void showErrorMessage(CallerTerminal& terminal, const std::string& text,
                      bool blankLineFirst = true);
// The same, and the text as caller-log lines (as many as a long file name
// takes).
void showAndLogErrorMessage(CallerTerminal& terminal, const std::string& text,
                            bool blankLineFirst = true);

}  // namespace korva::door
