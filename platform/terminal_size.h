// The size of the sysop's terminal and the signal that says it changed.
#pragma once

#include <csignal>

namespace korva::platform {

struct TerminalSize {
  int rows = 0;
  int cols = 0;
};

// The window size the terminal on `fd` reports; zeros when it reports none
// (not a terminal, or a line that does not know its size).
TerminalSize terminalSize(int fd);

// While one lives, SIGWINCH (the sysop's window was resized) is noted and
// ends the wait in progress (PosixWaiter::wake); the handler it found comes
// back when it goes.
class ResizeSignal {
 public:
  ResizeSignal();
  ~ResizeSignal();
  ResizeSignal(const ResizeSignal&) = delete;
  ResizeSignal& operator=(const ResizeSignal&) = delete;

  // True once for each run of resizes since the last call.
  static bool taken();

 private:
  struct sigaction saved_ {};
};

}  // namespace korva::platform
