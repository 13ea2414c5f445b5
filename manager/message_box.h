// What the manager tells the sysop between its questions: a message box and
// the wait for a key.
#pragma once

#include <string>

#include "manager/run_end.h"

namespace korva::manager {

struct ManagerRun;

// The box on rows 10-14 with the text centred on row 12; pauses about six
// seconds or until a key arrives (the key is kept for the next read), unless
// nobody can see it (no terminal). Under /EVENT `line` (the trimmed text
// when empty) also goes to logEventLine; it is also the run's failure line
// for standard error, written when the program ends. The box keeps the
// short text, the line says more (manager/failure_lines.h).
// A stop signal in the pause ends the run (the end is returned).
Ending showMessageBox(ManagerRun& m, const std::string& text, const std::string& line = "");
// " Press any key to continue " and a wait for a key (read and discarded);
// with `timeLimit` the wait ends after 180 seconds. Under /EVENT nobody can
// answer, so it returns at once. A stop signal in the wait ends the run.
Ending waitForKey(ManagerRun& m, bool timeLimit);

}  // namespace korva::manager
