/*
 * Turns the raw contents of the host's session files into plain structs and works out the values
 * that follow from them. The binary records go through small helpers taking 1-based positions,
 * which keep the bounds checks in one place. readDropFile ends by deriving the node text that
 * nodeCallerLog later appends, and readUserBlock supplies the two levels securityAfterSubscription
 * chooses between. Nothing here does file I/O or keeps state between calls.
 */
#include "door/session/host_files.h"

#include "common/host_config.h"
#include "common/text_ops.h"
#include "door/io/styles.h"
#include "door/session/host_days.h"

namespace korva::door {
namespace {

// Field of `width` bytes at 1-based `pos`; what lies past the end is missing.
std::string field(const std::string& bytes, size_t pos, size_t width) {
  // Position 0 would wrap to a huge index and so counts as missing too; a field that straddles the
  // end comes back shorter than width.
  return pos - 1 < bytes.size() ? bytes.substr(pos - 1, width) : std::string();
}

uint8_t byteAt1(const std::string& bytes, size_t pos) {
  return pos - 1 < bytes.size() ? static_cast<uint8_t>(bytes[pos - 1]) : 0;
}

uint16_t uint16At(const std::string& bytes, size_t pos) {
  // Low byte first: the bytes 0x2C 0x01 give 0x012C, 300.
  return static_cast<uint16_t>(byteAt1(bytes, pos) | (byteAt1(bytes, pos + 1) << 8));
}

int16_t int16At(const std::string& bytes, size_t pos) {
  return static_cast<int16_t>(uint16At(bytes, pos));
}

int32_t int32At(const std::string& bytes, size_t pos) {
  // Both halves are joined as unsigned values, because a sign-extended low half of 0x8000 or more
  // would fill the high half with ones.
  return static_cast<int32_t>(static_cast<uint32_t>(uint16At(bytes, pos)) |
                              (static_cast<uint32_t>(uint16At(bytes, pos + 2)) << 16));
}

// The host's two-character booleans, read as numbers: "-1" on, " 0" off.
bool flagText(const std::string& bytes, size_t pos) {
  return decimalValue(field(bytes, pos, 2)) != 0;
}

// The node field of bytes 145 and up ends at 146 at the earliest.
constexpr size_t kNodeFieldEnd = 146;
constexpr uint8_t kHighestBinaryPort = 8;

char charAt(const std::string& bytes, size_t pos) {
  const uint8_t b = byteAt1(bytes, pos);
  // A zero or missing byte becomes a blank, so the result is always a character that can stand in
  // text.
  return b == 0 ? ' ' : static_cast<char>(b);
}

}  // namespace

DropFile readDropFile(const std::string& bytes, bool noRip) {
  DropFile d;
  d.image = bytes;
  d.displayOn = flagText(bytes, 1);
  d.printerOn = flagText(bytes, 3);
  d.pageBell = flagText(bytes, 5);
  d.callerAlarm = flagText(bytes, 7);
  d.sysopFlagChar = charAt(bytes, 9);
  d.errorCorrected = flagText(bytes, 10);
  d.colorGraphics = byteAt1(bytes, 12) == 'Y';
  d.connectSpeedText = field(bytes, 19, 5);
  d.firstName = trim(field(bytes, 26, 15));
  // Widened before multiplying; the largest value, 32767 * 1024 = 33553408, fits easily.
  d.downloadByteLimit = static_cast<int32_t>(int16At(bytes, 64)) * 1024;
  d.nameSuffix = trim(field(bytes, 81, 4));
  d.callerName = field(bytes, 85, 25);
  d.minutesLeft = int16At(bytes, 110);
  d.nodeNumber = byteAt1(bytes, 112);
  // Only bytes after position 144 can hold the node field; in a 144-byte
  // file the last two bytes are the conference number.
  if (d.nodeNumber == 255 && bytes.size() >= kNodeFieldEnd) {
    // size() - 1 is a 1-based position, the last byte but one: in a 148-byte file it is 147, so
    // bytes 147 and 148 are read.
    d.nodeNumber = int16At(bytes, bytes.size() - 1);
  }
  // icy_board writes the port as a byte, PCBoard as its digit.
  const uint8_t port = byteAt1(bytes, 126);
  // The character '2' is byte 50 and gives 50 - 48 = 2, while a byte 2 is kept as it is. A missing
  // byte gives port 0.
  d.comPort = port <= kHighestBinaryPort ? port : port - '0';
  d.ripGraphics = (byteAt1(bytes, 128) & 2) != 0 && !noRip;
  d.ansiCapable = byteAt1(bytes, 129) != 0;
  d.conferenceNumber = uint16At(bytes, 143);

  // The two tests differ only in case: "Local" makes the session local but leaves localCaller
  // false.
  d.localSession = upperCase(d.connectSpeedText).find("LOCAL") != std::string::npos;
  d.localCaller = d.connectSpeedText.find("LOCAL") != std::string::npos;
  deriveNodeAndMode(d);
  return d;
}

// Needs nodeNumber and the colour, ANSI and RIP flags set first, so both drop file readers call it
// after filling them. The later tests override the earlier: colour without ANSI gives "N", and RIP
// gives "R" whatever the others say.
void deriveNodeAndMode(DropFile& d) {
  d.nodeNumberText = d.nodeNumber >= 1 ? intToText(d.nodeNumber) : std::string();
  d.nodeWidth = d.nodeNumber >= 100 ? 3 : 2;
  d.displayModeLetter = "A";
  if (d.colorGraphics) d.displayModeLetter = "G";
  if (!d.ansiCapable) d.displayModeLetter = "N";
  if (d.ripGraphics) d.displayModeLetter = "R";
}

HostConfig readHostConfig(const std::string& text) {
  HostConfig c;
  const HostConfigLines lines(text);
  // Lines count from 1, and a case runs only for a line the text has, which is how the defaults of
  // HostConfig survive a short file.
  for (int line = 1; line <= lines.count(); ++line) {
    const std::string t = lines.line(line);
    switch (line) {
      case kCallerLogLine:
        c.callerLogPath = t;
        break;
      case kConferenceFileLine:
        c.conferenceFilePath = t + ".@@@";
        break;
      case kFileSecurityLine:
        c.fileSecurityListPath = t;
        break;
      case kPortLine:
        c.portText = upperCase(t);
        break;
      case kNoFlowControlLine:
        c.noFlowControl = decimalValue(t);
        break;
      case kSubscriptionLine:
        c.subscriptionMode = decimalValue(t);
        break;
      case kKeyboardTimeoutLine:
        c.keyboardTimeoutMinutes = decimalValue(t);
        break;
      case kDefaultExtensionLine:
        c.defaultExtension = t;
        break;
      case kInputColorLine:
        c.inputColorCode = decimalValue(t);
        break;
      case kInputBrightLine:
        c.inputColorBright = decimalValue(t);
        break;
      case kPrinterPortLine:
        c.printerPort = decimalValue(t);
        break;
      case kHighPortIrqLine:
        c.highPortIrq = decimalValue(t);
        break;
      case kHighPortBaseLine:
        c.highPortBaseText = t;
        break;
      case kSlowDrivesLine:
        c.slowDrives = DriveSet(t);
        break;
      default:
        break;
    }
  }
  return c;
}

std::string nodeCallerLog(const HostConfig& config, const DropFile& drop) {
  // With node 3 a path ending in CALLER becomes one ending in CALLER3.
  return drop.nodeNumber >= 1 ? config.callerLogPath + drop.nodeNumberText : config.callerLogPath;
}

UserRecord readUserBlock(const std::string& block) {
  UserRecord u;
  u.recordDate = "(" + hostDayToText(uint16At(block, 93)) + ")";
  u.securityLevel = int16At(block, 106);
  u.timesOn = uint16At(block, 108);
  u.pageLength = byteAt1(block, 110);
  if (u.pageLength < 1) u.pageLength = 23;
  u.bytesDownloaded = int32At(block, 115);
  u.expirationDate = uint16At(block, 183);
  // Folded into 0 here so that securityAfterSubscription has a single value to test for no expiry.
  if (u.expirationDate == kNoExpiryOf1970) u.expirationDate = 0;
  u.expiredSecurity = int16At(block, 185);
  return u;
}

// Zero for a header too short to hold the field and negative from 0x8000 up, so the result must be
// checked to be above 0 before it sizes a buffer.
int blockLengthOf(const std::string& header) { return int16At(header, 7); }

int32_t securityAfterSubscription(const UserRecord& user, int32_t subscriptionMode, int32_t today) {
  // The expiry day itself still counts as paid: with expiry 40000, day 40000 keeps the level and
  // day 40001 drops it.
  if (subscriptionMode != 0 && user.expirationDate != 0 && today > user.expirationDate) {
    return user.expiredSecurity;
  }
  return user.securityLevel;
}

int32_t estimatedCps(const std::string& connectSpeedText, bool errorCorrected) {
  // Texts such as "LOCAL", "Telne" or "SSH" read as 0 and get the default.
  const int32_t speed = decimalValue(connectSpeedText);
  switch (speed) {
    case 300:
      return 25;
    case 1200:
      return 110;
    case 2400:
      return errorCorrected ? 260 : 218;
    case 4800:
      return 470;
    case 7200:
      return 720;
    case 9600:
      return 998;
    case 12000:
      return 1200;
    case 14400:
      return 1432;
    case 16800:
      return 1610;
    case 19200:
      return 1688;
    default:
      // Above the table a tenth of the speed is taken, so 28800 gives 2880; an unlisted speed
      // below 19200 gives 960.
      return speed > 19200 ? speed / 10 : 960;
  }
}

uint8_t hostDefaultColor(const HostConfig& config, bool localSession) {
  if (localSession || config.inputColorCode < 30 || config.inputColorCode > 37) return 7;
  const int color = ansiColorDigit(config.inputColorCode - 30);
  // Only a bright value of exactly 1 adds 8, which moves the colour to the upper half of the 16.
  return static_cast<uint8_t>(config.inputColorBright == 1 ? color + 8 : color);
}

}  // namespace korva::door
