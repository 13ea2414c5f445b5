// The door tests' one builder: the callers, boards and doors the tests run
// on, over the test doubles. A caller is a remote ANSI colour caller on node
// 1 of a board in C:\PCB\ unless a test says otherwise; the door is in
// C:\KORVA\; the clock reads 12:00:00 and the caller has an hour left.
#pragma once

#include <string>

#include "common/program_exit.h"
#include "door/io/caller_setup.h"
#include "door/io/terminal_reports.h"

namespace korva::door {

// ESC followed by the rest of an ANSI sequence.
inline std::string ansiEsc(const std::string& s) { return "\x1b" + s; }

// The session's side of the terminal's reports: each end is noted and ends
// the run as the session's would, by throwing ProgramExit; each stop of a
// display is noted.
enum class RunEnd { kNone, kHangUp, kTimeUsedUp, kKeyboardTimedOut, kFinished, kFailed };

class RecordingEnds : public SessionEnds, public DisplayStops {
 public:
  [[noreturn]] void hangUp() override { end(RunEnd::kHangUp); }
  [[noreturn]] void timeUsedUp() override { end(RunEnd::kTimeUsedUp); }
  [[noreturn]] void keyboardTimedOut() override { end(RunEnd::kKeyboardTimedOut); }
  [[noreturn]] void finish() override { end(RunEnd::kFinished); }
  [[noreturn]] void fail(ExitStatus status) override { end(RunEnd::kFailed, status); }
  void displayStopped(DisplayStop stop) override {
    ++stops;
    lastStop = stop;
  }

  RunEnd ended = RunEnd::kNone;
  int stops = 0;
  DisplayStop lastStop = DisplayStop::kNoAtMore;

 private:
  [[noreturn]] void end(RunEnd how, int status = kExitDone) {
    ended = how;
    throw ProgramExit{status};
  }
};

// A remote caller with an ANSI colour terminal, on node 1, his link open
// and the local display on.
inline CallerSetup remoteCaller() {
  CallerSetup c;
  c.line.remote = true;
  c.line.color = true;
  c.line.ansi = true;
  c.line.linkOpen = true;
  c.line.pageLength = 23;
  c.line.keyboardTimeoutMinutes = 3;
  c.input.sequence = ansiEsc("[37;0m");
  c.status.nodeNumberText = "1";
  c.status.callerName = "JOHN DOE                 ";
  c.flags.displayOn = true;
  c.log.path = "C:\\PCB\\CALLER";
  c.dropFilePath = "C:\\PCB\\NODE1\\PCBOARD.SYS";
  return c;
}

// The same caller on a terminal without colour or cursor control.
inline CallerSetup plainCaller() {
  CallerSetup c = remoteCaller();
  c.line.color = false;
  c.line.ansi = false;
  c.input.sequence.clear();
  return c;
}

}  // namespace korva::door
