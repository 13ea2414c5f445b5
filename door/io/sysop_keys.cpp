// The sysop's keys while the door waits for input. Each change of a session
// flag is mirrored into the drop file's image and written back.
#include <string>

#include "door/io/node_console.h"

namespace korva::door {

namespace {

// The sysop's keys are negative, which lets handleKey tell them from typed characters by the sign
// alone.
constexpr int kF3 = -61;
constexpr int kF4 = -62;
constexpr int kF7 = -65;
constexpr int kF9 = -67;
constexpr int kAltH = -35;
constexpr int kAltN = -49;
constexpr int kAltX = -45;
constexpr int kAltB = -48;
constexpr int32_t kHelpLineSeconds = 15;
// Where the drop file holds the flags (1-based).
constexpr size_t kDisplayAt = 1;
// The on/off flags take two characters each, so the positions lie two apart.
constexpr size_t kPrinterAt = 3;
constexpr size_t kPageBellAt = 5;
constexpr size_t kAlarmAt = 7;
constexpr size_t kSysopFlagAt = 9;

// Both texts are two characters long, so either one exactly covers the other in the image.
std::string flagText(bool on) { return on ? "-1" : " 0"; }

}  // namespace

void NodeConsole::setUp(const CallerSetup& setup) {
  status_ = setup.status;
  flags_ = setup.flags;
  utilityMode_ = setup.line.utilityMode;
  printerPort_ = setup.log.printerPort;
  dropFile_.take(setup.dropFilePath, setup.dropFileImage,
                 !setup.line.utilityMode && !setup.dropFilePath.empty());
}

// Changes the flag and the image only; handleKey writes the file once after its switch.
void NodeConsole::toggleFlag(bool& flag, size_t position) {
  flag = !flag;
  dropFile_.setText(position, flagText(flag));
}

void NodeConsole::switchDisplayOn() {
  screen_.writeScreen("[ DISPLAY IS NOW ON ]", 23, 1, 0x70);
  // Set before drawStatusLines, which draws nothing for a remote caller while the display is off.
  // The cursor goes to column 22, just behind the 21 characters of the message.
  flags_.displayOn = true;
  screen_.setCursor(23, 22, kCursorAsItIs);
  drawStatusLines();
  dropFile_.setText(kDisplayAt, flagText(true));
  dropFile_.write();
}

void NodeConsole::switchDisplayOff() {
  screen_.clearWholeScreen();
  screen_.setCursor(1, 1, kCursorHidden);
  screen_.refresh();
  flags_.displayOn = false;
  dropFile_.setText(kDisplayAt, flagText(false));
  // Switching the display on again then starts with the flag line, not an old help line.
  helpLineShown_ = false;
  dropFile_.write();
}

NodeConsole::Key NodeConsole::handleKey(int key) {
  // With the display off, a key passed here only switches it on; it is used up, even if it is an
  // ordinary character.
  if (!flags_.displayOn) {
    switchDisplayOn();
    return Key::kTaken;
  }
  if (key >= 0) return Key::kNotSysopKey;
  if (status_.localCaller) return Key::kTaken;
  switch (key) {
    case kF3:
      if (printerPort_ <= 0) return Key::kTaken;
      toggleFlag(flags_.printerOn, kPrinterAt);
      break;
    case kF4:
      toggleFlag(flags_.pageBell, kPageBellAt);
      break;
    case kF7:
      toggleFlag(flags_.callerAlarm, kAlarmAt);
      break;
    case kAltN:
    case kAltX: {
      const char flag = key == kAltN ? 'N' : 'X';
      // The same key again clears the flag, while the other key replaces it: N then X leaves X, X
      // twice leaves a blank.
      flags_.sysopFlag = flags_.sysopFlag == flag ? ' ' : flag;
      dropFile_.setText(kSysopFlagAt, std::string(1, flags_.sysopFlag));
      break;
    }
    case kF9:
      if (!utilityMode_) switchDisplayOff();
      return Key::kTaken;
    case kAltH:
      helpLineShown_ = !helpLineShown_;
      if (helpLineShown_) helpLineExpiry_ = clock_.now() + kHelpLineSeconds;
      drawStatusLines();
      return Key::kTaken;
    case kAltB:
      return Key::kRingCaller;
    default:
      return Key::kTaken;
  }
  // Reached only after a flag change: the help line gives way so that the new flags can be seen.
  helpLineShown_ = false;
  drawStatusLines();
  dropFile_.write();
  return Key::kTaken;
}

// Shown at 86390, the line would expire at 86405, a reading the clock does not reach before
// midnight; a reading of 5 then lies below 86390 and ends it.
void NodeConsole::expireHelpLine() {
  // A clock below the time the line was shown has passed midnight.
  const bool expired =
      clock_.now() > helpLineExpiry_ || clock_.now() < helpLineExpiry_ - kHelpLineSeconds;
  if (helpLineShown_ && expired) {
    helpLineShown_ = false;
    drawStatusLines();
  }
}

}  // namespace korva::door
