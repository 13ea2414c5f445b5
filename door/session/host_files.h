// The host's session files as the door reads them: the drop file
// PCBOARD.SYS, the host's main configuration file and the USERS.SYS user
// block (the conference record's path list: common/conference_file.h).
// These take the files' bytes; reading them from disk is
// readHostSession's. Short files read their missing positions as zero or
// empty, as real hosts write 144 or 148 bytes of PCBOARD.SYS and user
// blocks of any length.
#pragma once

#include <cstdint>
#include <string>

#include "door/profile/drive_set.h"

namespace korva::door {

// PCBOARD.SYS fields (1-based positions):
//   1-2 displayOn, 3-4 printerOn, 5-6 pageBell, 7-8 callerAlarm (flag texts
//   "-1"/" 0": any number but 0 is on), 9 sysopFlagChar, 10-11
//   errorCorrected, 12 colorGraphics ("Y"), 19-23 connectSpeedText, 26-40
//   firstName, 64-65 downloadByteLimit (KB), 81-84 nameSuffix, 85-109
//   callerName, 110-111 minutesLeft, 112 nodeNumber (255: the last two
//   bytes hold it, when the file has bytes after position 144; a 144-byte
//   file has no such field, and its node is 255), 126 comPort (the
//   character "0".."9", or the byte 0-8 as icy_board writes it), 128 bit 1
//   ripGraphics, 129 ansiCapable, 143-144 conferenceNumber (uint16).
struct DropFile {
  std::string image;  // the bytes as read: the sysop's flag keys write them back
  bool displayOn = true;
  bool printerOn = false;
  bool pageBell = false;
  bool callerAlarm = false;
  char sysopFlagChar = ' ';
  bool errorCorrected = false;
  bool colorGraphics = false;
  std::string connectSpeedText;
  std::string firstName;  // trimmed
  int32_t downloadByteLimit = 0;
  std::string nameSuffix;  // trimmed
  std::string callerName;  // 25 characters, untrimmed
  int16_t minutesLeft = 0;
  int32_t nodeNumber = 0;
  int comPort = 0;
  bool ripGraphics = false;  // and no "/NORIP"
  bool ansiCapable = true;
  int64_t conferenceNumber = 0;

  // Derived from them.
  bool localSession = true;  // the connect speed says LOCAL, in any case
  bool localCaller = false;  // it says LOCAL in capitals: the sysop at the node
  std::string nodeNumberText;
  int nodeWidth = 2;
  std::string displayModeLetter = "A";
};

DropFile readDropFile(const std::string& bytes, bool noRip);

// nodeNumberText, nodeWidth and displayModeLetter from the fields.
void deriveNodeAndMode(DropFile& drop);

// The door's lines of the host's main configuration file (the layout:
// common/host_config.h). A line the file does not have leaves its value as
// below; a last line without a line end is not seen.
struct HostConfig {
  std::string callerLogPath;       // line 30, without the node number
  std::string conferenceFilePath;  // line 31 + ".@@@"
  std::string fileSecurityListPath;
  std::string portText;  // line 52, upper-cased
  int32_t noFlowControl = 0;
  int32_t subscriptionMode = 0;
  int32_t keyboardTimeoutMinutes = 0;
  std::string defaultExtension;
  int32_t inputColorCode = 37;
  int32_t inputColorBright = 0;
  int32_t printerPort = 0;
  int32_t highPortIrq = 0;
  std::string highPortBaseText;
  DriveSet slowDrives;
};

HostConfig readHostConfig(const std::string& text);

// The caller log of a node: line 30 with the node number appended above
// node 0.
std::string nodeCallerLog(const HostConfig& config, const DropFile& drop);

// USERS.SYS block positions: 93-94 userRecordDate, 106-107 securityLevel,
// 108-109 timesOn, 110 pageLength, 115-118 bytesDownloaded, 183-184
// expirationDate, 185-186 expiredSecurity.
struct UserRecord {
  std::string recordDate;  // "(MM-DD-YY)"
  int32_t securityLevel = 0;
  uint16_t timesOn = 0;
  int pageLength = 23;  // 0 reads as 23
  int32_t bytesDownloaded = 0;
  uint16_t expirationDate = 0;  // 0: none
  int32_t expiredSecurity = 0;
};

// The expiry Synchronet writes for a user who has none: 1 January 1970
// (its "no date", day 0 of the Unix clock) as a host day number. No
// subscription of any host ends before 1980, so it reads as none.
constexpr uint16_t kNoExpiryOf1970 = 25568;

UserRecord readUserBlock(const std::string& block);

// Length of the user block from the 40-byte USERS.SYS header (bytes 7-8).
int blockLengthOf(const std::string& header);

// The caller's level: a subscription that ended before `today` (a host day
// number) drops it to the expired level when the host applies
// subscriptions.
int32_t securityAfterSubscription(const UserRecord& user, int32_t subscriptionMode, int32_t today);

// Transfer speed in characters per second for a connect speed text.
int32_t estimatedCps(const std::string& connectSpeedText, bool errorCorrected);

// The local attribute of the host's input colour (lines 110 and 111); 7 in a
// local session or for a code outside 30 to 37.
uint8_t hostDefaultColor(const HostConfig& config, bool localSession);

}  // namespace korva::door
