// What the terminal knows of the caller, his line and the node's console.
// Start-up reads these values once from the drop file, the host's
// configuration, USERS.SYS and the command line, and hands them over as it
// learns them (CallerTerminal::setUp).
#pragma once

#include <cstdint>
#include <string>

namespace korva::door {

// The caller's line and terminal.
struct CallerLine {
  bool remote = false;       // a caller on the link; a local session sends nothing there
  bool color = false;        // ANSI colour
  bool ansi = true;          // ANSI cursor control
  bool rip = false;          // RIP graphics (unless "/NORIP")
  bool linkOpen = false;     // the caller's link was opened
  bool utilityMode = false;  // "/L": no time limits, no caller log, no drop file written
  bool noBeep = false;       // "NOBEEP": the local speaker stays silent
  int pageLength = 23;       // counted lines before "More?"
  int32_t keyboardTimeoutMinutes = 0;
};

// The host's input colour, in which the caller's answers appear.
struct InputColor {
  uint8_t localAttribute = 7;
  std::string sequence;  // its ANSI form for a colour caller, else empty
};

// Who is on the node, as the status lines show it.
struct StatusFacts {
  std::string nodeNumberText;  // empty without a node number
  int nodeWidth = 2;
  std::string callerName;  // 25 characters
  std::string displayModeLetter = "A";
  std::string userRecordDate;  // "(MM-DD-YY)"
  int64_t conferenceNumber = 0;
  int32_t securityLevel = 0;
  int32_t timesOn = 0;
  bool localCaller = false;  // the sysop himself is the caller ("LOCAL")
  bool fossil = false;
  uint8_t highlight = 0x07;  // the attribute of the node number and the memory field
};

// The session flags that the sysop's keys change, as the drop file holds
// them.
struct SysopFlags {
  bool displayOn = true;  // the local window shows the session
  bool printerOn = false;
  bool pageBell = false;
  bool callerAlarm = false;  // the bell sounds on the local speaker too
  char sysopFlag = ' ';      // Alt-N "N", Alt-X "X", or a blank
};

struct CallerLogSettings {
  std::string path;
  bool off = false;  // "NOCALLER"
  int32_t printerPort = 0;
};

struct CallerSetup {
  CallerLine line;
  InputColor input;
  StatusFacts status;
  SysopFlags flags;
  CallerLogSettings log;
  // PCBOARD.SYS as read, and where it is: the flags go back into it.
  std::string dropFilePath;
  std::string dropFileImage;
};

}  // namespace korva::door
