// The door's run state: command line, modes, host values, configuration
// values and command-loop state. Filled by start-up, the configuration
// reader and the host session reader; lives for the whole run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/config_record.h"

namespace korva::door {

struct Session {
  // Command line and modes (start-up).
  std::string commandTail;       // upper-cased switches part of the tail
  std::string configPath;
  std::string nodeRoot;          // empty or ending in a separator
  std::string programDir;        // ending in a separator
  std::string directFileName;
  bool utilityMode = false;
  bool ppeMode = false;
  bool localSession = true;
  bool linkOpen = false;         // the caller's link was opened
  bool fossilMode = false;
  int32_t portArgument = 0;
  int32_t irqArgument = 0;
  int flowControl = 0;
  bool directProfile = false;
  std::string infoFile, helpFile, menuFile;
  bool menuFileExists = false;
  std::string pcbdatPath;        // PCBDAT, for the host configuration fallback
  bool noRipOption = false;      // "/NORIP"
  bool noCallerLogOption = false;  // "NOCALLER"
  bool noBeepOption = false;     // "NOBEEP"
  std::vector<std::string> blockedNames;  // BLOCK.DAT

  // PCBOARD.SYS.
  std::string hostSessionImage;
  int displayOn = -1;            // host flag texts: -1 on, 0 off
  int printerOn = 0;
  int pageBell = 0;
  int callerAlarm = 0;
  char sysopFlagChar = ' ';
  int errorCorrected = 0;
  bool colorGraphics = false;
  std::string connectSpeedText;
  std::string firstName;
  int32_t downloadByteLimit = 0;
  std::string nameSuffix;
  std::string callerName;        // 25 characters, untrimmed
  int16_t minutesLeft = 0;
  int32_t nodeNumber = 0;
  int comPort = 0;
  bool ripGraphics = false;
  bool ansiCapable = true;
  int64_t conferenceNumber = 0;
  bool localCaller = false;
  std::string nodeNumberText;
  int nodeWidth = 2;
  std::string displayModeLetter = "A";
  int32_t estimatedCps = 960;

  // Host main configuration file.
  std::string callerLogPath;
  std::string conferenceFilePath;
  std::string fileSecurityListPath;
  std::string hostPortText;
  int32_t hostNoFlowControl = 0;
  int32_t subscriptionMode = 0;
  int32_t keyboardTimeoutMinutes = 0;
  std::string defaultExtension;
  int32_t hostColorCode = 37;
  int32_t hostColorBright = 0;
  int32_t printerPort = 0;
  int32_t hostIrq = 0;
  std::string hostBaseText;
  std::string slowDriveList;

  // Conference file.
  std::string downloadPathListFile;
  std::string conferenceNumberText;

  // USERS.SYS.
  std::string userRecordDate;    // "(MM-DD-YY)"
  int16_t securityLevel = 0;
  uint16_t timesOn = 0;
  int pageLength = 23;
  int32_t bytesDownloaded = 0;
  uint16_t expirationDate = 0;
  int16_t expiredSecurity = 0;

  // KORVA.CNF and what the door derives from it.
  ConfigRecord config;
  bool usesDatabase = false;
  bool usesTransferLog = false;
  bool zippyAllowed = false;

  // Transfer log kept open for the run.
  int transferLogHandle = -1;
  bool transferLogOpen = false;
  int64_t transferLogLength = 0;

  // Command loop.
  bool expertMode = false;
  bool pauseBeforeMenu = false;
  bool skipMenuOnce = false;
  bool refusedInUtilityMode = false;
  bool refusedOnThisSystem = false;
  int requestKind = 0;
  std::string commandInput;

  // The host's input colour and the status lines' highlight, as start-up
  // found them for the terminal.
  uint8_t inputAttribute = 7;
  std::string inputColorSequence;
  uint8_t statusHighlight = 0x07;

  // Session end.
  std::string stuffText;
  int databaseHandle = -1;       // KORVA.DAT while a command reads it
};

}  // namespace korva::door
