// One answer from the caller and the local keyboard at once.
#include <algorithm>
#include <cstdint>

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
// An answer may fill the line to column 79: the cursor rests on column 80
// after it, and no terminal wraps before a character is written there.
constexpr int kLineWidth = 80;
// Fewer columns than this left of a prompt are too few to scroll in: the
// answer runs on as it comes.
constexpr int kLeastScrollWidth = 8;
constexpr size_t kUnlimited = SIZE_MAX;

// The columns an answer has on the line, or kUnlimited.
size_t answerWidth(const Field& field, bool boxShown) {
  if (field.column <= 0) return kUnlimited;
  const int width = kLineWidth - (field.column + (boxShown ? 1 : 0));
  return width >= kLeastScrollWidth ? static_cast<size_t>(width) : kUnlimited;
}

// The part of an answer the line shows: all of it while it fits, else its
// end after a "<". It moves by half the width at a time, so most keys are
// echoed as they come, and a line never holds more than the width.
class AnswerView {
 public:
  explicit AnswerView(size_t width) : width_(width) {}

  std::string shown(const std::string& text, bool password) const {
    std::string part = text.substr(from_);
    if (password) part.assign(part.size(), '.');
    return from_ > 0 ? "<" + part : part;
  }
  size_t shownSize(size_t textSize) const { return (from_ > 0 ? 1 : 0) + textSize - from_; }
  bool scrolled() const { return from_ > 0; }
  void reset() { from_ = 0; }
  // After a key: whether the view moved (the answer is then drawn anew).
  bool movedForAdded(size_t textSize) {
    if (shownSize(textSize) <= width_) return false;
    from_ = textSize - (width_ / 2 - 1);
    return true;
  }
  bool movedForRemoved(size_t textSize) {
    if (from_ == 0 || textSize > from_) return false;
    from_ = textSize <= width_ ? 0 : textSize - (width_ / 2 - 1);
    return true;
  }

 private:
  size_t width_;
  size_t from_ = 0;  // of the first character shown after the "<"
};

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

// The answer's columns drawn again: back over what was shown, the new part,
// blanks over what is left of the old one.
void CallerTerminal::redrawAnswer(size_t shownBefore, const std::string& shown) {
  const size_t blanks = shownBefore > shown.size() ? shownBefore - shown.size() : 0;
  if (flags_.displayOn) {
    const int column = std::max(1, screen_.cursorColumn() - static_cast<int>(shownBefore));
    if (setup_.line.color) localAttr_ = setup_.input.localAttribute;
    screen_.writeScreen(shown + std::string(blanks, ' '), localRow_, column, localAttr_);
    screen_.setCursor(localRow_, column + static_cast<int>(shown.size()), kCursorShown);
    screen_.refresh();
  }
  send(std::string(shownBefore, '\b') + shown + std::string(blanks, ' ') +
       std::string(blanks, '\b'));
}

std::string CallerTerminal::ask(const Field& field) {
  const CallerLine& line = setup_.line;
  const bool boxShown = field.box && line.ansi;
  if (field.box) showInputField(field.boxWidth > 0 ? field.boxWidth : field.maxLength);
  AnswerView view(answerWidth(field, boxShown));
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
    const size_t shownBefore = view.shownSize(text.size());
    if (key == kBackspace || key == kDelete) {
      if (text.empty()) continue;
      if (view.movedForRemoved(text.size() - 1)) {
        text.pop_back();
        redrawAnswer(shownBefore, view.shown(text, field.password));
      } else {
        eraseLastChar(text);
      }
    } else if (key == kEsc) {
      if (view.scrolled()) {
        text.clear();
        view.reset();
        redrawAnswer(shownBefore, "");
      }
      while (!text.empty()) eraseLastChar(text);
    } else if (key >= 32 && accepted(text, field, key)) {
      const char ch = static_cast<char>(key);
      text += ch;
      if (view.movedForAdded(text.size())) {
        redrawAnswer(shownBefore, view.shown(text, field.password));
        continue;
      }
      const std::string echo(1, field.password ? '.' : ch);
      if (flags_.displayOn) {
        if (line.color) localAttr_ = setup_.input.localAttribute;
        writeLocal(echo, LineEnd::kStay);
      }
      send(echo);
    }
  }
  return field.keepCase ? text : upperCase(text);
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
