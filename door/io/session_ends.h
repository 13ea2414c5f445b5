// The ends of the run, as the caller's terminal finds them (or a command
// asks for one). The session above implements them.
#pragma once

#include <cstdlib>

#include "common/program_exit.h"

namespace korva::door {

enum class RunEnd {
  kHangUp,            // the carrier is gone, or a signal asked the run to end
  kTimeUsedUp,        // the caller's time is used up
  kKeyboardTimedOut,  // no Enter within the keyboard time-out
  kFinished,          // Enter alone at the command prompt, or a /PPE run's end
  kFailed,            // a file the run cannot do without failed; the caller has been told
};

class SessionEnds {
 public:
  virtual ~SessionEnds() = default;

  [[noreturn]] void hangUp() { endNow(RunEnd::kHangUp); }
  [[noreturn]] void timeUsedUp() { endNow(RunEnd::kTimeUsedUp); }
  // The caller has been given a new line.
  [[noreturn]] void keyboardTimedOut() { endNow(RunEnd::kKeyboardTimedOut); }
  [[noreturn]] void finish() { endNow(RunEnd::kFinished); }
  [[noreturn]] void fail(ExitStatus status) { endNow(RunEnd::kFailed, status); }

 protected:
  // Runs the session's shutdown and unwinds to main with the run's exit
  // status; it does not return.
  virtual void end(RunEnd how, ExitStatus status) = 0;

 private:
  [[noreturn]] void endNow(RunEnd how, ExitStatus status = kExitDone) {
    end(how, status);
    std::abort();  // an end that came back would leave the run in no state to go on
  }
};

}  // namespace korva::door
