// The check at the end of every paged print: the stop and pause keys of
// non-stop mode, and the "More?" prompt after a page of counted lines.
#include "door/io/caller_terminal.h"

namespace korva::door {

namespace {

constexpr int kCtrlK = 11;
constexpr int kCtrlS = 19;
constexpr int kCtrlX = 24;
constexpr int32_t kPauseLimitSeconds = 120;
constexpr int kPauseIndicatorRow = 25;
constexpr int kPauseIndicatorCol = 80;
constexpr int kLocalDisplayPage = 22;
constexpr Style kMoreHelpStyle{PcColor::kCyan, true};

}  // namespace

void CallerTerminal::startPaging() {
  page_.on = true;
  page_.moreAnswered = false;
}

void CallerTerminal::stopPaging() { page_.on = false; }

void CallerTerminal::resetPaging() {
  page_.lineCount = 0;
  eraseAnswers_ = false;
  page_.on = false;
  page_.nonStop = false;
}

void CallerTerminal::startHeading() {
  page_.moreAnswered = false;
  page_.moreHelpShown = false;
  eraseAnswers_ = true;
}

bool CallerTerminal::takeStopRequest() {
  const bool stop = page_.stopOutput;
  page_.stopOutput = false;
  return stop;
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
      page_.nonStop = false;
      ends_.hangUp();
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
  const int key = pollStopKey();
  if (key == kCtrlK || key == kCtrlX) {
    page_.nonStop = false;
    page_.stopOutput = true;
    held_ = true;
    return true;
  }
  if (key == kCtrlS) pauseOutput();
  return false;
}

// Prints the prompt and reads the answer.
std::string CallerTerminal::askMore() {
  page_.lineCount = 0;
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
  page_.moreHelpShown = true;
  printBlankDirect();
  for (const char* line : kHelp) printDirect(kMoreHelpStyle, line);
  printBlankDirect();
}

void CallerTerminal::checkPaging() {
  if (page_.nonStop && pollNonStopKeys()) return;
  if (!page_.on) return;
  if (!uncounted_) ++page_.lineCount;
  // A count that starts above the page (a listing's heading on a short
  // page) prompts at once instead of never.
  if (page_.lineCount < pageLength()) return;
  promptForMore();
}

void CallerTerminal::keepOnPage(int lines, int pageStart) {
  if (!page_.on || page_.lineCount <= pageStart) return;
  if (page_.lineCount + lines <= pageLength()) return;
  promptForMore();
}

void CallerTerminal::promptForMore() {
  // After the prompt the interrupted colour goes on.
  Color interrupted = current_;
  interrupted.blink = false;
  std::string answer = askMore();
  while (!answer.empty() && answer[0] == 'H') {
    showMoreHelp();
    printUnpaged(interrupted, "", LineEnd::kStay);
    answer = askMore();
  }
  page_.moreAnswered = true;
  if (answer == "NS") {
    page_.moreAnswered = false;
    page_.nonStop = true;
    page_.on = false;
    answer.clear();
  }
  if (!answer.empty() && answer[0] == 'N') {
    page_.stopOutput = true;
    held_ = false;
  }
  page_.lineCount = 0;
  printUnpaged(interrupted, "", LineEnd::kStay);
}

}  // namespace korva::door
