// What the terminal and the profile commands take of the session's values.
#include "door/session/session_values.h"

namespace korva::door {

// Flattens the session's gathered values into the two plain structures that the caller's terminal
// and the profile commands work from. Both functions only read the session and build a fresh
// result, so start-up has to settle the values before calling them. Most fields are straight
// copies; the rest combine the drop file, the host configuration and the command line, where a
// switch can turn a feature off but not on.
CallerSetup callerSetupOf(const SessionValues& v) {
  const DropFile& drop = v.host.drop;
  const CommandLine& line = v.commandLine;
  CallerSetup c;
  c.line.remote = !v.localSession;
  c.line.color = v.colorGraphics;
  c.line.ansi = v.ansiCapable;
  c.line.rip = drop.ripGraphics;
  c.line.linkOpen = v.linkOpen;
  c.line.utilityMode = v.utilityMode();
  c.line.noBeep = line.noBeep;
  c.line.pageLength = v.host.user.pageLength;
  c.line.keyboardTimeoutMinutes = v.keyboardTimeoutMinutes;
  c.input = v.input;
  c.status.nodeNumberText = drop.nodeNumberText;
  c.status.nodeWidth = drop.nodeWidth;
  c.status.callerName = drop.callerName;
  c.status.displayModeLetter = drop.displayModeLetter;
  c.status.userRecordDate = v.host.user.recordDate;
  c.status.conferenceNumber = drop.conferenceNumber;
  c.status.securityLevel = v.securityLevel;
  c.status.timesOn = v.host.user.timesOn;
  c.status.localCaller = drop.localCaller;
  // Without a serial line the test stops at the first operand, so the status shows no FOSSIL and
  // nothing is dereferenced.
  c.status.fossil = v.serial && v.serial->fossil;
  c.status.highlight = v.statusHighlight;
  // Once the line is chosen, a local session has the local display on.
  c.flags.displayOn = drop.displayOn || (v.localSession && v.serial);
  // All three must agree: a drop file that asks for the printer still gets none when the
  // configured port is 0 or the command line forbids it.
  c.flags.printerOn = drop.printerOn && v.host.config.printerPort != 0 && !line.noPrinter;
  c.flags.pageBell = drop.pageBell;
  c.flags.callerAlarm = drop.callerAlarm && !line.noBeep;
  c.flags.sysopFlag = drop.sysopFlagChar;
  c.log.path = v.host.callerLogPath;
  c.log.off = line.noCallerLog;
  c.log.printerPort = v.host.config.printerPort;
  // DOOR32.SYS is never written back: its sysop flags are none of its
  // lines.
  if (!v.host.door32) {
    // Path and image are set together or both left at their defaults, so the image is never paired
    // with another file's path.
    c.dropFilePath = v.host.dropFilePath;
    c.dropFileImage = drop.image;
  }
  return c;
}

ProfileSettings profileSettingsOf(const SessionValues& v) {
  const HostSession& host = v.host;
  ProfileSettings s;
  s.programDir = v.programDir;
  s.nodeRoot = v.nodeRoot;
  s.nodeNumberText = host.drop.nodeNumberText;
  s.utilityMode = v.utilityMode();
  s.ppeMode = v.ppeMode();
  s.firstName = host.drop.firstName;
  s.callerName = host.drop.callerName;
  s.securityLevel = v.securityLevel;
  s.nameSuffix = host.drop.nameSuffix;
  s.conferenceNumberText = host.conferenceNumberText;
  s.defaultExtension = v.defaultExtension;
  s.blockedNames = v.blockedNames;
  s.downloadPathListFile = host.downloadPathListFile;
  s.icyAreas = host.icy.has_value();
  // Guarded because the base directory exists only with the optional ICY data; otherwise icyAreas
  // is false and the directory keeps its default.
  if (host.icy) s.icyBaseDirectory = host.icy->baseDirectory;
  s.fileSecurityListPath = host.config.fileSecurityListPath;
  s.slowDrives = host.config.slowDrives;
  s.estimatedCps = host.estimatedCps;
  s.downloadByteLimit = host.drop.downloadByteLimit;
  s.bytesDownloaded = host.user.bytesDownloaded;
  s.infoFile = v.displayFiles.infoFile;
  s.config = v.config.record;
  s.modes = v.config.modes;
  return s;
}

}  // namespace korva::door
