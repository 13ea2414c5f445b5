#include "door/session/host_files.h"

#include "common/host_config.h"
#include "common/text_ops.h"
#include "door/io/styles.h"
#include "door/session/host_days.h"

namespace korva::door {
namespace {

// Field of `width` bytes at 1-based `pos`; what lies past the end is missing.
std::string field(const std::string& bytes, size_t pos, size_t width) {
  return pos - 1 < bytes.size() ? bytes.substr(pos - 1, width) : std::string();
}

uint8_t byteAt1(const std::string& bytes, size_t pos) {
  return pos - 1 < bytes.size() ? static_cast<uint8_t>(bytes[pos - 1]) : 0;
}

uint16_t uint16At(const std::string& bytes, size_t pos) {
  return static_cast<uint16_t>(byteAt1(bytes, pos) | (byteAt1(bytes, pos + 1) << 8));
}

int16_t int16At(const std::string& bytes, size_t pos) {
  return static_cast<int16_t>(uint16At(bytes, pos));
}

int32_t int32At(const std::string& bytes, size_t pos) {
  return static_cast<int32_t>(static_cast<uint32_t>(uint16At(bytes, pos)) |
                              (static_cast<uint32_t>(uint16At(bytes, pos + 2)) << 16));
}

// The host's two-character booleans, read as numbers: "-1" on, " 0" off.
int flagText(const std::string& bytes, size_t pos) { return decimalValue(field(bytes, pos, 2)); }

char charAt(const std::string& bytes, size_t pos) {
  const uint8_t b = byteAt1(bytes, pos);
  return b == 0 ? ' ' : static_cast<char>(b);
}

}  // namespace

void takeHostSessionImage(Session& s, const std::string& bytes) {
  s.hostSessionImage = bytes;
  s.displayOn = flagText(bytes, 1);
  s.printerOn = flagText(bytes, 3);
  s.pageBell = flagText(bytes, 5);
  s.callerAlarm = flagText(bytes, 7);
  s.sysopFlagChar = charAt(bytes, 9);
  s.errorCorrected = flagText(bytes, 10);
  s.colorGraphics = byteAt1(bytes, 12) == 'Y';
  s.connectSpeedText = field(bytes, 19, 5);
  s.firstName = trim(field(bytes, 26, 15));
  s.downloadByteLimit = static_cast<int32_t>(int16At(bytes, 64)) * 1024;
  s.nameSuffix = trim(field(bytes, 81, 4));
  s.callerName = field(bytes, 85, 25);
  s.minutesLeft = int16At(bytes, 110);
  s.nodeNumber = byteAt1(bytes, 112);
  if (s.nodeNumber == 255 && bytes.size() >= 2) s.nodeNumber = int16At(bytes, bytes.size() - 1);
  s.comPort = byteAt1(bytes, 126) == 0 ? 0 : byteAt1(bytes, 126) - '0';
  s.ripGraphics = (byteAt1(bytes, 128) & 2) != 0 && !s.noRipOption;
  s.ansiCapable = byteAt1(bytes, 129) != 0;
  s.conferenceNumber = uint16At(bytes, 143);

  if (upperCase(s.connectSpeedText).find("LOCAL") == std::string::npos) s.localSession = false;
  s.localCaller = s.connectSpeedText.find("LOCAL") != std::string::npos;
  s.nodeNumberText = s.nodeNumber >= 1 ? intToText(s.nodeNumber) : std::string();
  s.nodeWidth = s.nodeNumber >= 100 ? 3 : 2;

  s.displayModeLetter = "A";
  if (s.colorGraphics) s.displayModeLetter = "G";
  if (!s.ansiCapable) s.displayModeLetter = "N";
  if (s.ripGraphics) s.displayModeLetter = "R";
}

void takeHostConfigLines(Session& s, const std::string& text) {
  const HostConfigLines lines(text);
  // A line the file does not have leaves its value as it was.
  for (int line = 1; line <= lines.count(); ++line) {
    const std::string t = lines.line(line);
    switch (line) {
      case kCallerLogLine: s.callerLogPath = t; break;
      case kConferenceFileLine: s.conferenceFilePath = t + ".@@@"; break;
      case kFileSecurityLine: s.fileSecurityListPath = t; break;
      case kPortLine: s.hostPortText = upperCase(t); break;
      case kNoFlowControlLine: s.hostNoFlowControl = decimalValue(t); break;
      case kSubscriptionLine: s.subscriptionMode = decimalValue(t); break;
      case kKeyboardTimeoutLine: s.keyboardTimeoutMinutes = decimalValue(t); break;
      case kDefaultExtensionLine: s.defaultExtension = t; break;
      case kInputColorLine: s.hostColorCode = decimalValue(t); break;
      case kInputBrightLine: s.hostColorBright = decimalValue(t); break;
      case kPrinterPortLine: s.printerPort = decimalValue(t); break;
      case kHighPortIrqLine: s.hostIrq = decimalValue(t); break;
      case kHighPortBaseLine: s.hostBaseText = t; break;
      case kSlowDrivesLine: s.slowDriveList = trim(t); break;
      default: break;
    }
  }
}

void applyHostDerivedValues(Session& s) {
  if (s.printerPort == 0) s.printerOn = 0;
  if (s.nodeNumber >= 1) s.callerLogPath += s.nodeNumberText;
}

void takeUserBlock(Session& s, const std::string& block) {
  s.userRecordDate = "(" + hostDayToText(uint16At(block, 93)) + ")";
  s.securityLevel = int16At(block, 106);
  s.timesOn = uint16At(block, 108);
  s.pageLength = byteAt1(block, 110);
  if (s.pageLength < 1) s.pageLength = 23;
  s.bytesDownloaded = int32At(block, 115);
  s.expirationDate = uint16At(block, 183);
  s.expiredSecurity = int16At(block, 185);
}

int blockLengthOf(const std::string& header) { return int16At(header, 7); }

void applySubscriptionRule(Session& s, int32_t today) {
  if (s.subscriptionMode != 0 && s.expirationDate != 0 && today > s.expirationDate) {
    s.securityLevel = s.expiredSecurity;
  }
}

int32_t estimatedCps(const std::string& connectSpeedText, bool errorCorrected) {
  // Texts such as "LOCAL", "Telne" or "SSH" read as 0 and get the default.
  const int32_t speed = decimalValue(connectSpeedText);
  switch (speed) {
    case 300: return 25;
    case 1200: return 110;
    case 2400: return errorCorrected ? 260 : 218;
    case 4800: return 470;
    case 7200: return 720;
    case 9600: return 998;
    case 12000: return 1200;
    case 14400: return 1432;
    case 16800: return 1610;
    case 19200: return 1688;
    default: return speed > 19200 ? speed / 10 : 960;
  }
}

uint8_t hostDefaultColor(const Session& s) {
  if (s.localSession || s.hostColorCode < 30 || s.hostColorCode > 37) return 7;
  const int color = ansiColorDigit(s.hostColorCode - 30);
  return static_cast<uint8_t>(s.hostColorBright == 1 ? color + 8 : color);
}

}  // namespace korva::door
