// How a door run ends, as a value on its way up to the session. The
// terminal finds the caller gone, his time used up or his keyboard timed
// out; a command finds a /PPE run done or a file the run cannot do without
// failed. Each throws a RunEnded that nothing below the session catches: the
// session ends the run (its shutdown, which writes to the caller's terminal
// once more) only after every frame below it has unwound, so no print or
// question is still under way when it does.
#pragma once

#include "common/program_exit.h"

namespace korva::door {

enum class RunEnd {
  kHangUp,            // the carrier is gone, or a signal asked the run to end
  kTimeUsedUp,        // the caller's time is used up
  kKeyboardTimedOut,  // no Enter within the keyboard time-out; the caller has a new line
  kFinished,          // Enter alone at the command prompt, or a /PPE run's end
  kFailed,            // a file the run cannot do without failed; the caller has been told
};

struct RunEnded {
  RunEnd how = RunEnd::kFinished;
  ExitStatus status = kExitDone;
};

[[noreturn]] inline void endRun(RunEnd how, ExitStatus status = kExitDone) {
  throw RunEnded{how, status};
}

}  // namespace korva::door
