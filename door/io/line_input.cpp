// One answer from the caller and the local keyboard at once.
#include "common/text_ops.h"
#include "door/io/caller_terminal.h"

namespace korva::door {

namespace {

constexpr int kEnter = 13;
constexpr int kBackspace = 8;
constexpr int kDelete = 127;  // what most terminals send for their backspace key
constexpr int kEsc = 27;
constexpr int32_t kSecondsPerDay = 86400;
constexpr uint8_t kFieldAttribute = 14;
constexpr const char* kNoKeyboard =
    "no keyboard for the local session: run it on a terminal, or name one in KORVA_CONSOLE";

bool accepted(const std::string& text, const Field& field, int key) {
  if (static_cast<int>(text.size()) >= field.maxLength) return false;
  if (!field.firstChars.empty() && text.empty()) {
    const char upper = upperCase(std::string(1, static_cast<char>(key)))[0];
    if (field.firstChars.find(upper) == std::string::npos) return false;
  }
  return true;
}

}  // namespace

void CallerTerminal::showInputField(int maxLength) {
  const CallerLine& line = setup_.line;
  if (!line.ansi) return;
  const std::string field = "(" + std::string(maxLength, ' ') + ")";
  if (flags_.displayOn) {
    const int column = screen_.cursorColumn();
    if (line.color) localAttr_ = kFieldAttribute;
    writeLocal(field, LineEnd::kStay);
    screen_.setCursor(localRow_, column + 1, kCursorShown);
    screen_.refresh();
  }
  std::string bytes;
  if (line.color) bytes += "\x1b[1;33m";
  bytes += field + "\x1b[" + std::to_string(maxLength + 1) + "D";
  if (line.color) bytes += setup_.input.sequence;
  send(bytes);
}

// Removes the last typed character from both screens.
void CallerTerminal::eraseLastChar(std::string& text) {
  text.pop_back();
  if (flags_.displayOn) {
    const int column = screen_.cursorColumn();
    if (column > 1) {
      screen_.writeScreen(" ", localRow_, column - 1, 7);
      screen_.setCursor(localRow_, column - 1, kCursorAsItIs);
      screen_.refresh();
    }
  }
  send("\b \b");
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

std::string CallerTerminal::ask(const Field& field) {
  const CallerLine& line = setup_.line;
  if (field.box) showInputField(field.maxLength);
  std::string text;
  clock_.update();
  int32_t deadline = clock_.now() + line.keyboardTimeoutMinutes * 60;
  for (;;) {
    if (callerGone()) ends_.hangUp();
    // Nobody can answer a local session without a keyboard (run from cron
    // or a service): it ends rather than wait for ever.
    if (!line.remote && platform_.keyboard.ended()) {
      reportFailure(kNoKeyboard);
      ends_.fail(kExitUsage);
    }
    clock_.update();
    if (clock_.rollOverMidnight()) deadline -= kSecondsPerDay;
    if (clock_.timeUsedUp() && !line.utilityMode) ends_.timeUsedUp();
    if (clock_.minutesLeftText() != shownMinutes_) refreshStatusClock();
    if (clock_.now() > deadline && !line.utilityMode) {
      printBlank();
      ends_.keyboardTimedOut();
    }
    expireHelpLine();

    const int key = nextKey();
    if (key == 0) continue;
    if (key == kEnter) {
      if (eraseAnswers_) {
        eraseLine();
      } else {
        printBlank();
      }
      break;
    }
    if (key == kBackspace || key == kDelete) {
      if (!text.empty()) eraseLastChar(text);
    } else if (key == kEsc) {
      while (!text.empty()) eraseLastChar(text);
    } else if (key >= 32 && accepted(text, field, key)) {
      const char ch = static_cast<char>(key);
      const std::string echo(1, field.password ? '.' : ch);
      if (flags_.displayOn) {
        if (line.color) localAttr_ = setup_.input.localAttribute;
        writeLocal(echo, LineEnd::kStay);
      }
      send(echo);
      text += ch;
    }
  }
  return upperCase(text);
}

void CallerTerminal::pressEnterToContinue() {
  eraseAnswers_ = true;
  // The pause starts a new page itself; counting its prompt could bring up a
  // "More?" prompt right behind it.
  printUncounted(kPromptStyle, "Press (Enter) to continue? ", LineEnd::kInputColor);
  page_.lineCount = 0;
  ask(Field{});
  eraseAnswers_ = false;
}

}  // namespace korva::door
