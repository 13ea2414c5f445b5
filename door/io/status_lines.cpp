// Rows 24 and 25 of the local screen: who is on, the session's flags and the
// clock. Written straight into the screen cells; the cursor does not move.
#include <algorithm>
#include <string>

#include "common/text_ops.h"
#include "door/io/local_console.h"
#include "door/io/program_title.h"

namespace korva::door {

namespace {

constexpr uint8_t kStatusAttr = 0x70;
constexpr uint8_t kBlinkAttr = 0xF0;
constexpr const char* kHelpLine =
    "F3=Printer F4=Page F7=Alarm F9=Screen Alt-> N=Next X=DOS B=Beep ";

// Cut or padded with blanks to exactly `width`.
std::string fitted(const std::string& text, size_t width) {
  std::string s = text.substr(0, width);
  s.resize(width, ' ');
  return s;
}

std::string rightAligned(const std::string& text, size_t width) {
  if (text.size() >= width) return text.substr(0, width);
  return std::string(width - text.size(), ' ') + text;
}

std::string twoDigits(int32_t n) { return std::string(1, '0' + n / 10) + char('0' + n % 10); }

std::string clockText(int32_t seconds) {
  return twoDigits(seconds / 3600 % 24) + ":" + twoDigits(seconds / 60 % 60);
}

std::string flagText(const Session& s) {
  if (!s.printerOn && !s.callerAlarm && !s.pageBell && !s.fossilMode) return "     ";
  std::string flags;
  if (s.printerOn) flags += 'P';
  if (s.callerAlarm) flags += 'A';
  if (s.pageBell) flags += 'B';
  if (s.fossilMode) flags += 'M';
  return "  (" + flags + ")";
}

void drawCallerLine(Door& door) {
  const Session& s = door.session;
  TextScreen& screen = door.screen;
  const bool hasNode = !s.nodeNumberText.empty();
  screen.writeScreen(fitted(s.nodeNumberText, s.nodeWidth), 24, 1,
                     hasNode ? door.console.statusHighlight : kStatusAttr);
  screen.writeScreen(fitted(s.callerName, 25) + " ", 24, s.nodeWidth + 1, kStatusAttr);
  screen.writeScreen("  " + fitted(kProgramTitle, 45), 24, s.nodeWidth + 27, kStatusAttr);
}

void drawFlagLine(Door& door) {
  const Session& s = door.session;
  TextScreen& screen = door.screen;
  if (door.console.helpLineShown) {
    screen.writeScreen(kHelpLine, 25, 1, kStatusAttr);
    return;
  }
  std::string security = s.securityLevel < 1 ? "N/A" : intToText(s.securityLevel);
  std::string timesOn = s.timesOn == 0 ? "N/A" : intToText(s.timesOn);
  screen.writeScreen(fitted(s.displayModeLetter + " " + s.userRecordDate, 12), 25, 1, kStatusAttr);
  std::string middle = "  Sec(" + intToText(s.conferenceNumber) + ")=" + security + "  " +
                       "Times On=" + timesOn + flagText(s) + std::string(20, ' ');
  screen.writeScreen(fitted(middle, 40), 25, 13, kStatusAttr);
  screen.writeScreen(fitted("ALT-H=Help", 13), 25, 53, kStatusAttr);
}

}  // namespace

void drawStatusLines(Door& door) {
  const Session& s = door.session;
  TextScreen& screen = door.screen;
  if (s.utilityMode) {
    screen.writeScreen("  " + fitted(kProgramTitle, 45) + " ", 24, 1, kStatusAttr);
  } else if (s.localCaller) {
    screen.writeScreen(" " + fitted(kLocalCallerTitle, 46) + std::string(27, ' '), 24, 1,
                       kStatusAttr);
    refreshStatusClock(door);
  } else if (s.displayOn != 0) {
    drawCallerLine(door);
    drawFlagLine(door);
    refreshStatusClock(door);
  }
  screen.refresh();
}

void refreshStatusClock(Door& door) {
  const Session& s = door.session;
  ConsoleState& console = door.console;
  TextScreen& screen = door.screen;
  console.shownMinutesText = console.minutesLeftText;
  if (s.displayOn == 0 || s.utilityMode) return;
  const std::string time = clockText(console.nowSeconds);
  if (s.localCaller) {
    screen.writeScreen(time + " ", 24, 75, kStatusAttr);
  } else {
    int64_t kilobytes = std::clamp<int64_t>(door.platform.system.freeMemory() / 1000, 0, 999);
    screen.writeScreen(rightAligned(intToText(kilobytes), 3) + "K", 25, 66,
                       console.statusHighlight);
    screen.writeScreen(rightAligned(console.minutesLeftText, 4) + " " + time + " ", 25, 70,
                       kStatusAttr);
    screen.writeScreen(std::string(1, s.sysopFlagChar), 25, 74, kBlinkAttr);
  }
  screen.refresh();
}

}  // namespace korva::door
