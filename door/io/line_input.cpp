// One answer from the caller and the local keyboard at once.
#include <algorithm>
#include <cstdint>

#include "door/io/caller_terminal.h"

namespace korva::door {

namespace {

constexpr int kCtrlC = 3;
constexpr int32_t kSecondsPerDay = 86400;
constexpr uint8_t kFieldAttribute = 14;
constexpr const char* kNoKeyboard =
    "no keyboard for the local session: run it on a terminal, or name one in KORVA_CONSOLE";

}  // namespace

void CallerTerminal::showInputField(int maxLength) {
  const CallerLine& line = setup_.line;
  if (!line.ansi) return;
  const std::string field = "(" + std::string(maxLength, ' ') + ")";
  if (flags().displayOn) {
    const int column = screen_.cursorColumn();
    if (line.color) localAttr_ = kFieldAttribute;
    writeLocal(field, LineEnd::kStay);
    screen_.setCursor(localRow_, column + 1, kCursorShown);
    screen_.refresh();
  }
  send(encoder_.inputField(maxLength));
}

// Removes the last typed character from both screens.
void CallerTerminal::eraseLastChar() {
  if (flags().displayOn) {
    const int column = screen_.cursorColumn();
    if (column > 1) {
      screen_.writeScreen(" ", localRow_, column - 1, 7);
      screen_.setCursor(localRow_, column - 1, kCursorAsItIs);
      screen_.refresh();
    }
  }
  send(kEraseBytes);
}

int CallerTerminal::readLocalKey() {
  int key = platform_.keyboard.readKey();
  while (key == kCtrlC && breakKeysHooked_) key = platform_.keyboard.readKey();
  return key;
}

bool CallerTerminal::handleLocalKey(int key) {
  switch (console_.handleKey(key)) {
    case NodeConsole::Key::kNotSysopKey:
      return false;
    case NodeConsole::Key::kRingCaller:
      send("\a");
      return true;
    case NodeConsole::Key::kTaken:
      return true;
  }
  return true;
}

// Without a key the pass ends in a wait for input; the clock checks of the
// next pass run when it returns.
int CallerTerminal::nextKey() {
  int key = readLocalKey();
  if (key != 0) return handleLocalKey(key) ? 0 : key;
  if (setup_.line.remote && platform_.link.dataWaiting()) key = platform_.link.receiveByte();
  if (key == 0) releaseTimeSlice();
  return key;
}

// The answer's columns drawn again: back over what was shown, the new part,
// blanks over what is left of the old one.
void CallerTerminal::redrawAnswer(size_t shownBefore, const std::string& shown) {
  const size_t blanks = shownBefore > shown.size() ? shownBefore - shown.size() : 0;
  if (flags().displayOn) {
    const int column = std::max(1, screen_.cursorColumn() - static_cast<int>(shownBefore));
    if (setup_.line.color) localAttr_ = setup_.input.localAttribute;
    screen_.writeScreen(shown + std::string(blanks, ' '), localRow_, column, localAttr_);
    screen_.setCursor(localRow_, column + static_cast<int>(shown.size()), kCursorShown);
    screen_.refresh();
  }
  send(redrawBytes(shownBefore, shown));
}

std::string CallerTerminal::ask(const Field& field) {
  const CallerLine& line = setup_.line;
  const bool boxShown = field.box && line.ansi;
  if (field.box) showInputField(field.boxWidth > 0 ? field.boxWidth : field.maxLength);
  LineEditor editor(field, boxShown);
  clock_.update();
  int32_t deadline = clock_.now() + line.keyboardTimeoutMinutes * 60;
  for (;;) {
    if (callerGone()) endRun(RunEnd::kHangUp);
    // Nobody can answer a local session without a keyboard (run from cron
    // or a service): it ends rather than wait for ever.
    if (!line.remote && platform_.keyboard.ended()) {
      reportFailure(kNoKeyboard);
      endRun(RunEnd::kFailed, kExitUsage);
    }
    clock_.update();
    if (clock_.rollOverMidnight()) deadline -= kSecondsPerDay;
    if (clock_.timeUsedUp() && !line.utilityMode) endRun(RunEnd::kTimeUsedUp);
    if (console_.clockBehind()) console_.refreshClock();
    if (clock_.now() > deadline && !line.utilityMode) {
      printBlank();
      endRun(RunEnd::kKeyboardTimedOut);
    }
    console_.expireHelpLine();

    const int key = nextKey();
    if (key == 0) continue;
    const LineEdit edit = editor.key(key);
    if (edit.enter) {
      if (eraseAnswers_) {
        eraseLine();
      } else {
        printBlank();
      }
      break;
    }
    drawEdit(edit);
  }
  return editor.answer();
}

void CallerTerminal::drawEdit(const LineEdit& edit) {
  if (edit.redrawn) redrawAnswer(edit.shownBefore, edit.shown);
  for (int i = 0; i < edit.erased; ++i) eraseLastChar();
  if (edit.echo == 0) return;
  const std::string echo(1, edit.echo);
  if (flags().displayOn) {
    if (setup_.line.color) localAttr_ = setup_.input.localAttribute;
    writeLocal(echo, LineEnd::kStay);
  }
  send(echo);
}

void CallerTerminal::pressEnterToContinue() {
  eraseAnswers_ = true;
  // The pause starts a new page itself; counting its prompt could bring up a
  // "More?" prompt right behind it.
  printUncounted(kPromptStyle, "Press (Enter) to continue? ", LineEnd::kInputColor);
  pager_.setLineCount(0);
  ask(Field{});
  eraseAnswers_ = false;
}

}  // namespace korva::door
