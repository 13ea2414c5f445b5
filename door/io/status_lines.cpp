// Rows 24 and 25 of the local screen: who is on, the session's flags and the
// clock.
#include <algorithm>
#include <string>

#include "common/text_ops.h"
#include "door/io/node_console.h"
#include "door/io/program_title.h"

namespace korva::door {

namespace {

constexpr uint8_t kStatusAttr = 0x70;
constexpr uint8_t kBlinkAttr = 0xF0;
constexpr const char* kHelpLine =
    "F3=Printer F4=Page F7=Alarm F9=Screen Alt-> N=Next X=DOS B=Beep ";

// Cut or padded with blanks to exactly `width`.
std::string fitted(const std::string& text, size_t width) {
  return padRight(std::string_view(text).substr(0, width), width);
}

// Hours and minutes only, the seconds dropped: 47105 gives 13:05.
std::string clockText(int32_t seconds) {
  return twoDigits(seconds / 3600 % 24) + ":" + twoDigits(seconds / 60 % 60);
}

// Letters in a fixed order, so printer and page bell give "  (PB)"; without a flag, blanks take
// the place of the brackets.
std::string flagText(const SysopFlags& f, bool fossil) {
  if (!f.printerOn && !f.callerAlarm && !f.pageBell && !fossil) return "     ";
  std::string flags;
  if (f.printerOn) flags += 'P';
  if (f.callerAlarm) flags += 'A';
  if (f.pageBell) flags += 'B';
  if (fossil) flags += 'M';
  return "  (" + flags + ")";
}

}  // namespace

void NodeConsole::drawCallerLine() {
  const StatusFacts& s = status_;
  const bool hasNode = !s.nodeNumberText.empty();
  // Without a node number the field is still blanked, but in the plain attribute, so that no empty
  // highlighted block shows.
  screen_.writeScreen(fitted(s.nodeNumberText, s.nodeWidth), 24, 1,
                      hasNode ? s.highlight : kStatusAttr);
  screen_.writeScreen(fitted(s.callerName, 25) + " ", 24, s.nodeWidth + 1, kStatusAttr);
  // The name and its blank fill the 26 columns before this one; the title then ends at column
  // nodeWidth + 73.
  screen_.writeScreen("  " + fitted(kProgramTitle, 45), 24, s.nodeWidth + 27, kStatusAttr);
}

// The three pieces fill columns 1 to 12, 13 to 52 and 53 to 65. Column 66 onwards belongs to
// refreshClock, so a wider piece here would run into the memory figure.
void NodeConsole::drawFlagLine() {
  const StatusFacts& s = status_;
  if (helpLineShown_) {
    screen_.writeScreen(kHelpLine, 25, 1, kStatusAttr);
    return;
  }
  const std::string security = s.securityLevel < 1 ? "N/A" : intToText(s.securityLevel);
  const std::string timesOn = s.timesOn == 0 ? "N/A" : intToText(s.timesOn);
  screen_.writeScreen(fitted(s.displayModeLetter + " " + s.userRecordDate, 12), 25, 1, kStatusAttr);
  const std::string middle = "  Sec(" + intToText(s.conferenceNumber) + ")=" + security + "  " +
                             "Times On=" + timesOn + flagText(flags_, s.fossil) +
                             std::string(20, ' ');
  screen_.writeScreen(fitted(middle, 40), 25, 13, kStatusAttr);
  screen_.writeScreen(fitted("ALT-H=Help", 13), 25, 53, kStatusAttr);
}

// The local caller's line is drawn even with the display off, though refreshClock then adds no
// time to it. For a remote caller nothing is drawn until the display is on.
void NodeConsole::drawStatusLines() {
  if (utilityMode_) {
    screen_.writeScreen("  " + fitted(kProgramTitle, 45) + " ", 24, 1, kStatusAttr);
  } else if (status_.localCaller) {
    screen_.writeScreen(" " + fitted(kLocalCallerTitle, 46) + std::string(27, ' '), 24, 1,
                        kStatusAttr);
    refreshClock();
  } else if (flags_.displayOn) {
    drawCallerLine();
    drawFlagLine();
    refreshClock();
  }
  screen_.refresh();
}

void NodeConsole::refreshClock() {
  // Noted before the early return, so it follows the clock even while nothing is drawn.
  shownMinutes_ = clock_.minutesLeftText();
  if (!flags_.displayOn || utilityMode_) return;
  const std::string time = clockText(clock_.now());
  if (status_.localCaller) {
    screen_.writeScreen(time + " ", 24, 75, kStatusAttr);
  } else {
    // Held to three digits so that the figure and its K stay within columns 66 to 69.
    const int64_t kilobytes = std::clamp<int64_t>(system_.freeMemory() / 1000, 0, 999);
    screen_.writeScreen(alignRight(intToText(kilobytes), 3) + "K", 25, 66, status_.highlight);
    screen_.writeScreen(fitted(alignRight(clock_.minutesLeftText(), 4), 4) + " " + time + " ", 25,
                        70, kStatusAttr);
    // Goes into the blank that the write above leaves between the minutes (70 to 73) and the time
    // (75 to 79), so it must come after that write.
    screen_.writeScreen(std::string(1, flags_.sysopFlag), 25, 74, kBlinkAttr);
  }
  screen_.refresh();
}

}  // namespace korva::door
