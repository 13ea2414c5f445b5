// What the caller's terminal reports to the session above it, which
// implements both interfaces: the ends of the run that the terminal finds
// (or that a command asks for), and the caller's stops of a display.
#pragma once

#include "common/program_exit.h"

namespace korva::door {

// Each runs the session's shutdown and unwinds to main; none returns.
class SessionEnds {
 public:
  virtual ~SessionEnds() = default;
  // The carrier is gone, or a signal asked the run to end.
  [[noreturn]] virtual void hangUp() = 0;
  // The caller's time is used up.
  [[noreturn]] virtual void timeUsedUp() = 0;
  // No Enter within the keyboard time-out (the caller has been given a new line).
  [[noreturn]] virtual void keyboardTimedOut() = 0;
  // The caller is done: Enter alone at the command prompt, or a /PPE run's end.
  [[noreturn]] virtual void finish() = 0;
  // A file the run cannot do without failed; the caller has been told.
  [[noreturn]] virtual void fail(ExitStatus status) = 0;
};

// How the caller stopped a listing or a display.
enum class DisplayStop {
  kNoAtMore,  // "N" at a "More?" prompt: he has read enough
  kBreakKey,  // Ctrl-K or Ctrl-X in non-stop mode: the output ran past him
};

class DisplayStops {
 public:
  virtual ~DisplayStops() = default;
  virtual void displayStopped(DisplayStop stop) = 0;
};

}  // namespace korva::door
