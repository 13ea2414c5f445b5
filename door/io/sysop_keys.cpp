// The sysop's keys while the door waits for input. Each change of a session
// flag is mirrored into the PCBOARD.SYS image and written back, so the host
// finds the sysop's choices when the door ends.
#include <string>

#include "door/io/caller_output.h"
#include "door/io/local_console.h"
#include "door/session/host_session.h"

namespace korva::door {

namespace {

constexpr int kF3 = -61;
constexpr int kF4 = -62;
constexpr int kF7 = -65;
constexpr int kF9 = -67;
constexpr int kAltH = -35;
constexpr int kAltN = -49;
constexpr int kAltX = -45;
constexpr int kAltB = -48;
constexpr int32_t kHelpLineSeconds = 15;

// Positions are 1-based; an image too short for the field is left alone so
// that the file never grows.
void setImageText(Session& s, size_t position, const std::string& text) {
  if (s.hostSessionImage.size() >= position - 1 + text.size()) {
    s.hostSessionImage.replace(position - 1, text.size(), text);
  }
}

void toggleFlag(Session& s, int& flag, size_t position) {
  flag = flag != 0 ? 0 : -1;
  setImageText(s, position, flag != 0 ? "-1" : " 0");
}

void switchDisplayOn(Door& door) {
  Session& s = door.session;
  door.screen.writeScreen("[ DISPLAY IS NOW ON ]", 23, 1, 0x70);
  s.displayOn = -1;
  door.screen.setCursor(23, 22, -1);
  drawStatusLines(door);
  setImageText(s, 1, "-1");
  writeHostSessionFile(door);
}

void switchDisplayOff(Door& door) {
  Session& s = door.session;
  door.screen.clearWholeScreen();
  door.screen.setCursor(1, 1, 0);
  door.screen.refresh();
  s.displayOn = 0;
  setImageText(s, 1, " 0");
  door.console.helpLineShown = false;
  writeHostSessionFile(door);
}

void setSysopFlag(Session& s, char flag) {
  s.sysopFlagChar = s.sysopFlagChar == flag ? ' ' : flag;
  setImageText(s, 9, std::string(1, s.sysopFlagChar));
}

}  // namespace

bool handleLocalKey(Door& door, int key) {
  Session& s = door.session;
  ConsoleState& console = door.console;
  if (s.displayOn == 0) {
    switchDisplayOn(door);
    return true;
  }
  if (key >= 0) return false;
  if (s.localCaller) return true;
  switch (key) {
    case kF3:
      if (s.printerPort <= 0) return true;
      toggleFlag(s, s.printerOn, 3);
      break;
    case kF4:
      toggleFlag(s, s.pageBell, 5);
      break;
    case kF7:
      toggleFlag(s, s.callerAlarm, 7);
      break;
    case kAltN:
      setSysopFlag(s, 'N');
      break;
    case kAltX:
      setSysopFlag(s, 'X');
      break;
    case kF9:
      if (!s.utilityMode) switchDisplayOff(door);
      return true;
    case kAltH:
      console.helpLineShown = !console.helpLineShown;
      if (console.helpLineShown) console.helpLineExpiry = console.nowSeconds + kHelpLineSeconds;
      drawStatusLines(door);
      return true;
    case kAltB:
      sendToCaller(door, "\a");
      return true;
    default:
      return true;
  }
  console.helpLineShown = false;
  drawStatusLines(door);
  writeHostSessionFile(door);
  return true;
}

void expireHelpLine(Door& door) {
  ConsoleState& console = door.console;
  // A clock below the time the line was shown has passed midnight.
  const bool expired = console.nowSeconds > console.helpLineExpiry ||
                       console.nowSeconds < console.helpLineExpiry - kHelpLineSeconds;
  if (console.helpLineShown && expired) {
    console.helpLineShown = false;
    drawStatusLines(door);
  }
}

}  // namespace korva::door
