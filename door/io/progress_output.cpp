// The progress dots on both screens: gathered and sent in one write every
// so often, or printed as they come where they could meet "More?" or the
// caller's keys.
#include "door/io/caller_terminal.h"

namespace korva::door {

void CallerTerminal::takeBackProgressDot() {
  mirror_.takeBackChar(false);
  if (link_.remote()) {
    if (link_.dropped()) endRun(RunEnd::kHangUp);
    link_.send(kEraseBytes);
  }
}

// One step as printing the dot or taking it back makes it, the local window
// not drawn, the caller's bytes kept, the tests left to flushProgress.
void CallerTerminal::gatherProgressStep(bool dot) {
  screen_.keepChangesUnshown(true);
  if (dot) {
    const std::string sequence = colorBefore(TextColor::of(kProgressStyle));
    mirror_.write(".", LineEnd::kStay);
    link_.gather(sequence + ".");
  } else {
    mirror_.takeBackChar(false);
    link_.gather(kEraseBytes);
  }
  screen_.keepChangesUnshown(false);
  if (mirror_.on()) dots_.markUndrawn();
}

void CallerTerminal::stepProgress() {
  const bool dot = dots_.step() == ProgressDots::Step::kDot;
  // A step that could meet the "More?" prompt (a page already full) or
  // the caller's keys (non-stop output) is printed as it comes.
  if (pager_.nonStop() || pager_.full(pageLength())) {
    flushProgress();
    if (dot) {
      printUncounted(kProgressStyle, ".", LineEnd::kStay);
    } else {
      takeBackProgressDot();
    }
    return;
  }
  gatherProgressStep(dot);
  if (dots_.due(platform_.clock.monotonicMs(), link_.gathered())) flushProgress();
}

void CallerTerminal::flushProgress() {
  dots_.sent(platform_.clock.monotonicMs());
  if (link_.gathered() == 0 && !dots_.undrawn()) return;
  if (callerGone()) endRun(RunEnd::kHangUp);
  checkSessionTime();
  if (link_.gathered() != 0) link_.send("");
  if (dots_.takeUndrawn()) screen_.refresh();
}

void CallerTerminal::restartProgress() {
  flushProgress();
  dots_.restart();
}

}  // namespace korva::door
