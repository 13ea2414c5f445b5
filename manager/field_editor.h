// The one-line field editor of the manager's questions.
#pragma once

#include <string>

#include "manager/keys.h"

namespace korva::manager {

struct ManagerRun;

// Why a run that must ask ends when nobody can answer.
constexpr const char* kNoTerminalMessage = "No terminal to answer questions: use /EVENT";

struct FieldResult {
  std::string text;   // trimmed
  int key = kKeyEsc;  // kKeyEnter or kKeyEsc (also after 180 seconds without a key)
};

// Edits a field as wide as `text` at (row, col). Ctrl-C ends a field as Esc
// does. Under /EVENT nothing is asked: the field ends at once as Esc. With no
// terminal otherwise nobody can answer: the program ends at once with
// kExitUsage, telling standard error to use /EVENT. A stop signal while it
// waits for a key ends the run.
OrEnd<FieldResult> editField(ManagerRun& m, const std::string& text, bool upperCase, int finalAttr,
                             int editAttr, int row, int col);
// A yes/no question's one-character field: the trimmed answer, "" on Esc.
OrEnd<FieldResult> askYesNo(ManagerRun& m, int row, int col);

}  // namespace korva::manager
