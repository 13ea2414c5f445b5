// The check at the end of every paged print: the stop and pause keys of
// non-stop mode, and the "More?" prompt after a page of counted lines.
#include "door/io/caller_terminal.h"

namespace korva::door {

namespace {

constexpr int32_t kPauseLimitSeconds = 120;
constexpr int kPauseIndicatorRow = 25;
constexpr int kPauseIndicatorCol = 80;
constexpr int kLocalDisplayPage = 22;
constexpr Style kMoreHelpStyle{PcColor::kCyan, true};

}  // namespace

void CallerTerminal::startPaging() { pager_.start(); }

void CallerTerminal::stopPaging() { pager_.stop(); }

void CallerTerminal::resetPaging() {
  pager_.reset();
  eraseAnswers_ = false;
}

void CallerTerminal::startHeading() {
  pager_.startHeading();
  eraseAnswers_ = true;
}

// A text file on the local screen pages at its window's height.
int CallerTerminal::pageLength() const {
  return displaying_ && !setup_.line.remote ? kLocalDisplayPage : setup_.line.pageLength;
}

// One key without waiting: the local keyboard's, replaced by a byte from the
// caller when one is waiting. The sysop's keys are not offered as sysop keys
// here; they are taken and discarded like any other.
int CallerTerminal::pollStopKey() {
  int key = readLocalKey();
  if (setup_.line.remote) {
    if (carrierLost()) {
      pager_.endNonStop();
      endRun(RunEnd::kHangUp);
    }
    if (platform_.link.dataWaiting()) key = platform_.link.receiveByte();
  }
  return key;
}

// Ctrl-S: output stands still until any key, at most 120 seconds; after a
// key it resumes 2 seconds later.
void CallerTerminal::pauseOutput() {
  screen_.writeScreen("S", kPauseIndicatorRow, kPauseIndicatorCol, 0xF0);
  screen_.refresh();
  clock_.update();
  const int32_t start = clock_.now();
  bool keyArrived = false;
  for (;;) {
    if (pollStopKey() != 0) {
      keyArrived = true;
      break;
    }
    clock_.update();
    int32_t now = clock_.now();
    if (now < start) now += 86400;  // the pause ran over midnight
    if (now - start > kPauseLimitSeconds) break;
    releaseTimeSlice();
  }
  if (keyArrived) pause(2);
  screen_.writeScreen(" ", kPauseIndicatorRow, kPauseIndicatorCol, 0x70);
  screen_.refresh();
}

// Returns true when the caller asked to stop.
bool CallerTerminal::pollNonStopKeys() {
  switch (pager_.nonStopKey(pollStopKey())) {
    case Pager::NonStopKey::kStop:
      held_ = true;
      return true;
    case Pager::NonStopKey::kPause:
      pauseOutput();
      return false;
    case Pager::NonStopKey::kNone:
      return false;
  }
  return false;
}

// Prints the prompt and reads the answer.
std::string CallerTerminal::askMore() {
  pager_.setLineCount(0);
  const std::string timeLeft =
      clock_.unlimited() ? "no time limit" : clock_.minutesLeftText() + " min. left";
  printDirect(kPromptStyle, "(" + timeLeft + ") (H)elp, More? ", LineEnd::kInputColor);
  // The line end of the answer is not a line of the page: counting it would
  // prompt again from inside this prompt when a page is one line long.
  const bool uncounted = uncounted_;
  uncounted_ = true;
  std::string answer = ask(Field{2, "YHN"});
  uncounted_ = uncounted;
  return answer;
}

void CallerTerminal::showMoreHelp() {
  static const char* const kHelp[] = {
      "    (Enter) continues on with display",
      "    (Y) yes, continue on with display",
      "    (N) no, stop displaying this text",
      "    (NS) continue display in non-stop mode (CTRL-K or CTRL-X to stop)",
  };
  printBlankDirect();
  for (const char* line : kHelp) printDirect(kMoreHelpStyle, line);
  printBlankDirect();
}

void CallerTerminal::checkPaging() {
  if (pager_.nonStop() && pollNonStopKeys()) return;
  if (pager_.lineShown(!uncounted_, pageLength())) promptForMore();
}

void CallerTerminal::keepOnPage(int lines, int pageStart) {
  if (pager_.dueBefore(lines, pageStart, pageLength())) promptForMore();
}

void CallerTerminal::promptForMore() {
  // After the prompt the interrupted colour goes on.
  TextColor interrupted = encoder_.current();
  interrupted.blink = false;
  Pager::Answer answer = pager_.answer(askMore());
  while (answer == Pager::Answer::kHelp) {
    showMoreHelp();
    printUnpaged(interrupted, "", LineEnd::kStay);
    answer = pager_.answer(askMore());
  }
  // Output the caller stops has been read: it holds nobody.
  if (answer == Pager::Answer::kStop) held_ = false;
  printUnpaged(interrupted, "", LineEnd::kStay);
}

}  // namespace korva::door
