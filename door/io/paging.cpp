#include "door/io/paging.h"

#include "door/io/caller_output.h"
#include "door/io/local_console.h"
#include "door/session/session_end.h"

namespace korva::door {

namespace {

constexpr int kCtrlK = 11;
constexpr int kCtrlS = 19;
constexpr int kCtrlX = 24;
constexpr int32_t kPauseLimitSeconds = 120;
constexpr int kPauseIndicatorRow = 25;
constexpr int kPauseIndicatorCol = 80;

// One key without waiting: the local keyboard's, replaced by a byte from the
// caller when one is waiting. The sysop's keys are not offered as sysop keys
// here; they are taken and discarded like any other.
int pollStopKey(Door& door) {
  int key = readLocalKey(door);
  if (!door.session.localSession) {
    if (door.platform.link.carrierLost()) {
      door.out.nonStopMode = false;
      abortSession(door);
    }
    if (door.platform.link.dataWaiting()) key = door.platform.link.receiveByte();
  }
  return key;
}

// Ctrl-S: output stands still until any key, at most 120 seconds; after a
// key it resumes 2 seconds later.
void pauseOutput(Door& door) {
  door.screen.writeScreen("S", kPauseIndicatorRow, kPauseIndicatorCol, 0xF0);
  door.screen.refresh();
  updateClock(door);
  const int32_t start = door.console.nowSeconds;
  bool keyArrived = false;
  for (;;) {
    if (pollStopKey(door) != 0) {
      keyArrived = true;
      break;
    }
    updateClock(door);
    int32_t now = door.console.nowSeconds;
    if (now < start) now += 86400;  // the pause ran over midnight
    if (now - start > kPauseLimitSeconds) break;
    releaseTimeSlice(door);
  }
  if (keyArrived) pauseSeconds(door, 2);
  door.screen.writeScreen(" ", kPauseIndicatorRow, kPauseIndicatorCol, 0x70);
  door.screen.refresh();
}

// Returns true when the caller asked to stop.
bool pollNonStopKeys(Door& door) {
  int key = pollStopKey(door);
  if (key == kCtrlK || key == kCtrlX) {
    door.out.nonStopMode = false;
    door.out.stopOutput = true;
    door.session.pauseBeforeMenu = true;
    return true;
  }
  if (key == kCtrlS) pauseOutput(door);
  return false;
}

void restoreColor(Door& door, int fg, int bg, bool bright) {
  door.out.fgColor = fg;
  door.out.bgColor = bg;
  door.out.brightOn = bright;
}

// Prints the prompt and reads the answer into inputText.
void askMore(Door& door) {
  OutputState& out = door.out;
  out.lineCount = 0;
  setOutput(door, 6, true, "(" + door.console.minutesLeftText + " min. left) (H)elp, More? ", 2);
  printLineNoPaging(door);
  out.outMode = 0;
  out.inputMaxLength = 2;
  out.inputFirstChars = "YHN";
  // The line end of the answer is not a line of the page: counting it would
  // prompt again from inside this prompt when a page is one line long.
  bool noLineCount = out.noLineCount;
  out.noLineCount = true;
  inputLine(door);
  out.noLineCount = noLineCount;
  out.inputFirstChars.clear();
}

void showMoreHelp(Door& door) {
  static const char* const kHelp[] = {
      "    (Enter) continues on with display",
      "    (Y) yes, continue on with display",
      "    (N) no, stop displaying this text",
      "    (NS) continue display in non-stop mode (CTRL-K or CTRL-X to stop)",
  };
  door.out.moreHelpShown = true;
  door.out.outMode = 0;
  printBlankLineNoPaging(door);
  for (const char* line : kHelp) {
    setOutput(door, 3, true, line);
    printLineNoPaging(door);
  }
  door.out.outMode = 0;
  printBlankLineNoPaging(door);
}

}  // namespace

void checkPaging(Door& door) {
  OutputState& out = door.out;
  if (out.nonStopMode && pollNonStopKeys(door)) return;
  if (!out.pagingOn) return;
  if (!out.noLineCount) ++out.lineCount;
  // A count that starts above the page (a listing's header on a short page)
  // prompts at once instead of never.
  if (out.lineCount < door.session.pageLength) {
    out.outMode = 0;
    return;
  }
  const int fg = out.prevFgColor;
  const int bg = out.prevBgColor;
  const bool bright = out.prevBright;
  askMore(door);
  while (!out.inputText.empty() && out.inputText[0] == 'H') {
    showMoreHelp(door);
    restoreColor(door, fg, bg, bright);
    out.outText.clear();
    out.outMode = 1;
    printLineNoPaging(door);
    out.lineCount = door.session.pageLength;
    askMore(door);
  }
  out.moreAnswered = true;
  if (out.inputText == "NS") {
    out.moreAnswered = false;
    out.nonStopMode = true;
    out.pagingOn = false;
    out.inputText.clear();
  }
  if (!out.inputText.empty() && out.inputText[0] == 'N') {
    out.stopOutput = true;
    door.session.pauseBeforeMenu = false;
  }
  out.lineCount = 0;
  out.outText.clear();
  restoreColor(door, fg, bg, bright);
  out.outMode = 1;
  printLineNoPaging(door);
  out.outMode = 0;
}

}  // namespace korva::door
