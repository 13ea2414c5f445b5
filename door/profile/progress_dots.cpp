/*
 * Moves a row of dots one step per call, with its position kept in the door's command state
 * between calls.
 */
#include "door/profile/progress_dots.h"

#include "door/io/caller_output.h"
#include "door/session/session_end.h"

namespace korva::door {

namespace {

constexpr int kMostDots = 4;
constexpr int64_t kStepMs = 50;

void takeBackDot(Door& door) {
  if (door.session.displayOn != 0) {
    TextScreen& screen = door.screen;
    const int column = screen.cursorColumn();
    // In column 1 there is no cell to the left to blank.
    if (column > 1) {
      screen.writeScreen(" ", screen.cursorRow(), column - 1, 7);
      screen.setCursor(screen.cursorRow(), column - 1, -1);
    }
  }
  if (!door.session.localSession) {
    if (door.platform.link.carrierLost()) abortSession(door);
    door.platform.link.sendText("\b \b");
  }
}

}  // namespace

void stepProgressDots(Door& door) {
  CommandState& c = door.commands;
  const int64_t now = door.platform.clock.monotonicMs();
  if (c.lastDotMs != kNoDotYet && now - c.lastDotMs < kStepMs) return;
  c.lastDotMs = now;
  // The count runs on past 4 while dots are erased: steps 1 to 4 print, 5 to 8 erase, and the
  // fourth erase sets both counts to 0.
  ++c.dotCount;
  if (c.dotCount <= kMostDots) {
    door.out.noLineCount = true;
    setOutput(door, 2, true, ".", 1);
    printLine(door);
    door.out.noLineCount = false;
    return;
  }
  if (++c.eraseCount == kMostDots) c.dotCount = c.eraseCount = 0;
  takeBackDot(door);
}

}  // namespace korva::door
