// inputLine: one line from the caller and the local keyboard at once.
#include "common/text_ops.h"
#include "door/io/caller_output.h"
#include "door/io/local_console.h"
#include "door/session/session_end.h"

namespace korva::door {

namespace {

constexpr int kEnter = 13;
constexpr int kBackspace = 8;
constexpr int kDelete = 127;  // what most terminals send for their backspace key
constexpr int kEsc = 27;

// Removes the last typed character from both screens.
void eraseLastChar(Door& door) {
  door.out.inputText.pop_back();
  if (door.session.displayOn != 0) {
    TextScreen& screen = door.screen;
    int column = screen.cursorColumn();
    if (column > 1) {
      screen.writeScreen(" ", door.out.localRow, column - 1, 7);
      screen.setCursor(door.out.localRow, column - 1, -1);
      screen.refresh();
    }
  }
  sendToCaller(door, "\b \b");
}

bool accepted(const OutputState& out, int key) {
  if (static_cast<int>(out.inputText.size()) >= out.inputMaxLength) return false;
  if (!out.inputFirstChars.empty() && out.inputText.empty()) {
    char upper = upperCase(std::string(1, static_cast<char>(key)))[0];
    if (out.inputFirstChars.find(upper) == std::string::npos) return false;
  }
  return true;
}

void echoAndAppend(Door& door, int key) {
  OutputState& out = door.out;
  const char ch = static_cast<char>(key);
  const std::string echo(1, out.passwordEcho ? '.' : ch);
  if (door.session.displayOn != 0) {
    if (door.session.colorGraphics) out.localAttr = out.defaultColor;
    writeLocalText(door, echo, 1);
  }
  sendToCaller(door, echo);
  out.inputText += ch;
  out.outMode = 1;
}

// Without a key the pass ends in a wait for input; the clock checks of the
// next pass run when it returns.
int nextKey(Door& door) {
  int key = readLocalKey(door);
  if (key != 0) return handleLocalKey(door, key) ? 0 : key;
  if (!door.session.localSession && door.platform.link.dataWaiting()) {
    key = door.platform.link.receiveByte();
  }
  if (key == 0) releaseTimeSlice(door);
  return key;
}

}  // namespace

void inputLine(Door& door) {
  Session& session = door.session;
  ConsoleState& console = door.console;
  OutputState& out = door.out;
  out.inputText.clear();
  updateClock(door);
  int32_t deadline = console.nowSeconds + session.keyboardTimeoutMinutes * 60;
  for (;;) {
    if (callerGone(door)) abortSession(door);
    updateClock(door);
    if (rollOverMidnight(door)) deadline -= 86400;
    if (console.nowSeconds > session.sessionEndSeconds && !session.utilityMode) {
      abortSession(door);
    }
    if (console.minutesLeftText != console.shownMinutesText) refreshStatusClock(door);
    if (console.nowSeconds > deadline && !session.utilityMode) {
      out.outMode = 0;  // an echo left it at a partial line
      printBlankLine(door);
      endSession(door);
    }
    expireHelpLine(door);

    int key = nextKey(door);
    if (key == 0) continue;
    if (key == kEnter) {
      if (out.eraseOnEnter) {
        eraseLine(door);
      } else {
        out.outMode = 0;
        printBlankLine(door);
      }
      break;
    }
    if (key == kBackspace || key == kDelete) {
      if (!out.inputText.empty()) eraseLastChar(door);
    } else if (key == kEsc) {
      while (!out.inputText.empty()) eraseLastChar(door);
    } else if (key >= 32 && accepted(out, key)) {
      echoAndAppend(door, key);
    }
  }
  out.inputText = upperCase(out.inputText);
  out.outMode = 0;
  out.inputMaxLength = 12;
}

}  // namespace korva::door
