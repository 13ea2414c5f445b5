// What the terminal takes from the session's values.
#include "door/door.h"

namespace korva::door {

void Door::setUpTerminal() {
  const Session& s = session;
  CallerSetup c;
  c.line.remote = !s.localSession;
  c.line.color = s.colorGraphics;
  c.line.ansi = s.ansiCapable;
  c.line.rip = s.ripGraphics;
  c.line.linkOpen = s.linkOpen;
  c.line.utilityMode = s.utilityMode;
  c.line.noBeep = s.noBeepOption;
  c.line.pageLength = s.pageLength;
  c.line.keyboardTimeoutMinutes = s.keyboardTimeoutMinutes;
  c.input.localAttribute = s.inputAttribute;
  c.input.sequence = s.inputColorSequence;
  c.status.nodeNumberText = s.nodeNumberText;
  c.status.nodeWidth = s.nodeWidth;
  c.status.callerName = s.callerName;
  c.status.displayModeLetter = s.displayModeLetter;
  c.status.userRecordDate = s.userRecordDate;
  c.status.conferenceNumber = s.conferenceNumber;
  c.status.securityLevel = s.securityLevel;
  c.status.timesOn = s.timesOn;
  c.status.localCaller = s.localCaller;
  c.status.fossil = s.fossilMode;
  c.status.highlight = s.statusHighlight;
  c.flags.displayOn = s.displayOn != 0;
  c.flags.printerOn = s.printerOn != 0;
  c.flags.pageBell = s.pageBell != 0;
  c.flags.callerAlarm = s.callerAlarm != 0;
  c.flags.sysopFlag = s.sysopFlagChar;
  c.log.path = s.callerLogPath;
  c.log.off = s.noCallerLogOption;
  c.log.printerPort = s.printerPort;
  c.dropFilePath = s.nodeRoot + "PCBOARD.SYS";
  c.dropFileImage = s.hostSessionImage;
  terminal.setUp(c);
}

}  // namespace korva::door
