/*
 * Turns door.out into bytes for the caller's link and a matching picture in the local window.
 * Callers fill in colour, text and mode; buildColorSequence then derives both the local attribute
 * and the ANSI sequence, and the print functions use them for the two outputs. printLine surrounds
 * this with checks that may end the run and with paging, while printLineNoPaging goes straight to
 * the output. The local half depends on displayOn and the link half on localSession, so either can
 * be silent without the other.
 */
#include "door/io/caller_output.h"

#include "door/io/local_console.h"
#include "door/io/paging.h"
#include "door/session/session_end.h"

namespace korva::door {

namespace {

constexpr char kEsc = 27;
constexpr char kBell = 7;
constexpr char kFormFeed = 12;
constexpr const char* kCrLf = "\r\n";
constexpr int kEraseWidth = 60;

bool displayOn(const Door& door) { return door.session.displayOn != 0; }

// The text as it goes to the caller for the current outMode.
std::string callerForm(const Door& door) {
  // Mode 0 ends the line, mode 2 appends defaultColorSequence so that what follows appears in that
  // colour, and another mode adds nothing, leaving the cursor after the text.
  const OutputState& out = door.out;
  std::string bytes = out.colorSequence + out.outText;
  if (out.outMode == 0) {
    bytes += kCrLf;
  } else if (out.outMode == 2) {
    bytes += out.defaultColorSequence;
  }
  return bytes;
}

}  // namespace

int ansiColorDigit(int color) {
  // The mask drops the brightness bit: 14 becomes 6, which gives ANSI digit 3.
  static constexpr int kDigits[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kDigits[color & 7];
}

void sendToCaller(Door& door, const std::string& bytes) {
  if (!door.session.localSession) door.platform.link.sendText(bytes);
}

void buildColorSequence(Door& door) {
  OutputState& out = door.out;
  int code = out.fgColor + (out.brightOn ? 8 : 0) + (out.blinkOn ? 16 : 0);
  // Bright blinking 3 on background 1 gives 11 + 128 + 16 = 155 here, and ESC[1;36;44;5m for a
  // remote caller.
  out.localAttr =
      static_cast<uint8_t>((code & 15) + (out.blinkOn ? 128 : 0) + (out.bgColor & 7) * 16);
  out.colorSequence.clear();
  if (!door.session.localSession) {
    out.colorSequence = std::string(1, kEsc) + "[" + (out.brightOn ? "1" : "0") + ";3" +
                        std::to_string(ansiColorDigit(out.fgColor)) + ";4" +
                        std::to_string(ansiColorDigit(out.bgColor)) + (out.blinkOn ? ";5" : "") +
                        "m";
  }
  // Copied before resetColor, so the colour just built can still be looked up.
  out.prevFgColor = out.fgColor;
  out.prevBright = out.brightOn;
  out.prevBgColor = out.bgColor;
  out.prevBlink = out.blinkOn;
  out.resetColor();
}

void writeLocalText(Door& door, const std::string& text, int mode) {
  if (!displayOn(door)) return;
  OutputState& out = door.out;
  TextScreen& screen = door.screen;
  if (mode == 0) {
    screen.writeScreen(text, out.localRow, 1, out.localAttr);
    // Row 22 moves on to 23 without scrolling; at 23 the window scrolls and the row stays.
    if (out.localRow > 22) {
      screen.scrollWindow();
      out.localRow = 23;
    } else {
      ++out.localRow;
    }
    screen.setCursor(out.localRow, 1, 0);
  } else {
    int column = screen.cursorColumn();
    screen.writeScreen(text, out.localRow, column, out.localAttr);
    screen.setCursor(out.localRow, column + static_cast<int>(text.size()), 1);
  }
  screen.refresh();
}

void writeLocal(Door& door) { writeLocalText(door, door.out.outText, door.out.outMode); }

void printLine(Door& door) {
  Session& session = door.session;
  OutputState& out = door.out;
  // Both checks come before any output, since either may end the run.
  if (callerGone(door)) abortSession(door);
  checkSessionTime(door);
  // Must precede writeLocal, which draws with the attribute set here.
  if (session.colorGraphics) buildColorSequence(door);
  writeLocal(door);
  if (out.bellRequest) {
    sendToCaller(door, std::string(1, kBell));
    if (session.callerAlarm != 0 && !session.noBeepOption) door.screen.beep();
    out.bellRequest = false;
  }
  sendToCaller(door, callerForm(door));
  // Reset only now, because writeLocal and callerForm both read it.
  out.outMode = 0;
  checkPaging(door);
}

void printBlankLine(Door& door) {
  door.out.outText.clear();
  printLine(door);
}

// Leaves outMode and bellRequest as they are, unlike printLine.
void printLineNoPaging(Door& door) {
  if (door.session.colorGraphics) buildColorSequence(door);
  sendToCaller(door, callerForm(door));
  writeLocal(door);
}

void printBlankLineNoPaging(Door& door) {
  door.out.outText.clear();
  printLineNoPaging(door);
}

void showInputField(Door& door) {
  Session& session = door.session;
  OutputState& out = door.out;
  if (!session.ansiCapable) return;
  std::string field = "(" + std::string(out.inputMaxLength, ' ') + ")";
  if (displayOn(door)) {
    int column = door.screen.cursorColumn();
    if (session.colorGraphics) out.localAttr = 14;
    writeLocalText(door, field, 1);
    door.screen.setCursor(out.localRow, column + 1, 1);
    door.screen.refresh();
  }
  std::string bytes;
  if (session.colorGraphics) bytes += std::string(1, kEsc) + "[1;33m";
  // With a maximum of 12 the field is 14 wide; moving back 13 puts the cursor just after the
  // opening bracket.
  bytes += field + kEsc + "[" + std::to_string(out.inputMaxLength + 1) + "D";
  if (session.colorGraphics) bytes += out.defaultColorSequence;
  sendToCaller(door, bytes);
}

void eraseLine(Door& door) {
  if (door.session.ansiCapable) {
    sendToCaller(door, std::string("\r") + kEsc + "[K");
  } else {
    sendToCaller(door, "\r" + std::string(kEraseWidth, ' ') + "\r");
  }
  if (displayOn(door)) {
    // blankColumns takes no row, so the cursor is put on the line first.
    door.screen.setCursor(door.out.localRow, 1, -1);
    door.screen.blankColumns(1, kEraseWidth);
    door.screen.refresh();
  }
  door.out.outMode = 0;
}

void clearScreen(Door& door) {
  // Terminals of the xterm family, tmux and the Linux console leave the
  // cursor where it was on ESC[2J; the move home puts what follows at the
  // top on every terminal.
  sendToCaller(door, door.session.ansiCapable ? std::string(1, kEsc) + "[2J" + kEsc + "[H"
                                              : std::string(1, kFormFeed));
  if (displayOn(door)) {
    door.screen.clearWindow();
    door.screen.refresh();
  }
  door.out.localRow = 1;
}

void sendRip(Door& door) {
  if (door.session.ripGraphics && !door.session.localSession && !door.platform.link.carrierLost()) {
    door.platform.link.sendText(door.out.outText + kCrLf);
  }
}

}  // namespace korva::door
