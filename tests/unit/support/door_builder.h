// The door tests' one builder: the callers, boards and doors the tests run
// on, over the test doubles. Unless a test says otherwise the caller is a
// remote caller on node 1 (JOHN DOE, level 50) of a board in C:\PCB\, the
// door is in C:\KORVA\, and the clock reads 12:00:00 with an hour left.
// Each layer's tests take the layer's view of it: the terminal's caller, the
// profile commands' settings, the session's values.
#pragma once

#include <optional>
#include <string>

#include "common/file_services.h"
#include "common/program_exit.h"
#include "door/io/caller_setup.h"
#include "door/io/caller_terminal.h"
#include "door/io/run_end.h"
#include "door/profile/command_context.h"
#include "door/profile/database_open.h"
#include "door/profile/profile_settings.h"
#include "door/profile/transfer_log.h"
#include "door/session/session_values.h"

namespace korva::door {

// ESC followed by the rest of an ANSI sequence.
inline std::string ansiEsc(const std::string& s) { return "\x1b" + s; }

constexpr int32_t kNoByteLimit = 32767 * 1024;

// Runs `f`; the exit status when it ended the run (met its end, or the
// session ended it), -1 when it returned.
template <typename F>
int exitStatusOf(F f) {
  try {
    f();
  } catch (const RunEnded& ended) {
    return ended.status;
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
  return -1;
}

// Runs `f`; true when it ended the run.
template <typename F>
bool endsRun(F f) {
  return exitStatusOf(f) != -1;
}

// The caller: remote, with an ANSI colour terminal, his link open and the
// local display on.
inline CallerSetup remoteCaller() {
  CallerSetup c;
  c.line.remote = true;
  c.line.color = true;
  c.line.ansi = true;
  c.line.linkOpen = true;
  c.line.pageLength = 23;
  c.line.keyboardTimeoutMinutes = 3;
  c.input.sequence = ansiEsc("[37;0m");
  c.status.nodeNumberText = "1";
  c.status.callerName = "JOHN DOE                 ";
  c.status.securityLevel = 50;
  c.flags.displayOn = true;
  c.log.path = "C:\\PCB\\CALLER";
  c.dropFilePath = "C:\\PCB\\NODE1\\PCBOARD.SYS";
  return c;
}

// The same caller on a terminal without colour or cursor control.
inline CallerSetup plainCaller() {
  CallerSetup c = remoteCaller();
  c.line.color = false;
  c.line.ansi = false;
  c.input.sequence.clear();
  return c;
}

// The board as the profile commands know it: KORVA.DAT and no transfer log
// (database type 2), the download path list C:\PCB\DLPATH.LST, the
// file-security list C:\PCB\FSEC and the INFO template.
inline ProfileSettings boardSettings() {
  ProfileSettings s;
  s.programDir = "C:\\KORVA\\";
  s.nodeRoot = "C:\\PCB\\";
  s.nodeNumberText = "1";
  s.firstName = "JOHN";
  s.callerName = "JOHN DOE                 ";
  s.securityLevel = 50;
  s.conferenceNumberText = "3       ";
  s.downloadPathListFile = "C:\\PCB\\DLPATH.LST";
  s.fileSecurityListPath = "C:\\PCB\\FSEC";
  s.estimatedCps = 1000;
  s.downloadByteLimit = kNoByteLimit;
  s.infoFile = "C:\\KORVA\\INFO";
  s.config.fileNamePrompt = "Filename? ";
  s.config.commandPrompt = "Command? ";
  s.config.listingPrompt = "(D)ownloads, (U)ploads, (A)ll? ";
  s.config.zippyPrompt = "Search for? ";
  s.config.unknownUploaderText = "Unavailable";
  s.config.transferLogPath = "C:\\PCB\\DOWNLOAD.TXT";
  s.config.databaseType = 2;
  s.config.profileLogMode = 1;
  s.modes = doorModesOf(s.config);
  return s;
}

// The profile commands on a platform, as the session lends them their
// means: the caller's terminal, the door's file services, the transfer log
// and KORVA.DAT. The clock's hour starts at construction.
struct CommandDoor {
  CommandDoor(platform::Platform& p, const CallerSetup& callerSetup,
              const ProfileSettings& boardSettings)
      : platform(p),
        caller(callerSetup),
        settings(boardSettings),
        files(p.files),
        terminal(p),
        transferLog(files),
        database(files),
        context{terminal, files, settings, transferLog, database, p.clock, p.system} {
    terminal.setUp(caller);
    terminal.startClock(60);
  }
  CommandDoor(const CommandDoor&) = delete;

  // After a change of `caller`.
  void takeCaller() { terminal.setUp(caller); }
  // Opens the settings' transfer log as start-up does.
  bool openLog() { return transferLog.open(settings.config.transferLogPath); }

  platform::Platform& platform;
  CallerSetup caller;
  ProfileSettings settings;
  FileServices files;
  CallerTerminal terminal;
  TransferLog transferLog;
  DatabaseFile database;
  CommandContext context;
};

// The values start-up would read for the builder's caller on node 1 of the
// board, for the session's tests.
inline SessionValues boardValues() {
  SessionValues v;
  v.configPath = "C:\\KORVA\\KORVA.CNF";
  v.nodeRoot = "C:\\PCB\\NODE1\\";
  v.programDir = "C:\\KORVA\\";
  DropFile& drop = v.host.drop;
  drop.localSession = false;
  drop.colorGraphics = true;
  drop.firstName = "JOHN";
  drop.callerName = "JOHN DOE                 ";
  drop.nodeNumber = 1;
  drop.nodeNumberText = "1";
  drop.minutesLeft = 60;
  v.host.callerLogPath = "C:\\PCB\\CALLER";
  v.host.downloadPathListFile = "C:\\PCB\\DLPATH.LST";
  v.host.conferenceNumberText = "3       ";
  v.host.securityLevel = 50;
  v.host.estimatedCps = 1000;
  v.config.record.commandPrompt = "Command? ";
  v.config.record.listingPrompt = "(D)ownloads, (U)ploads, (A)ll? ";
  v.config.record.zippyPrompt = "Search for? ";
  v.config.record.fileNamePrompt = "Filename? ";
  v.config.record.unknownUploaderText = "Unavailable";
  v.config.record.transferLogPath = "C:\\PCB\\DOWNLOAD.TXT";
  v.config.record.databaseType = 1;
  v.config.modes = doorModesOf(v.config.record);
  v.localSession = false;
  v.colorGraphics = true;
  v.ansiCapable = true;
  v.minutesLeft = 60;
  v.securityLevel = 50;
  v.zippyAllowed = true;
  v.keyboardTimeoutMinutes = 3;
  v.serial = SerialParameters{};
  v.linkOpen = true;
  v.input.sequence = ansiEsc("[37;0m");
  v.displayFiles.infoFile = "C:\\KORVA\\INFO";
  v.displayFiles.helpFile = "C:\\KORVA\\KVHLP";
  v.displayFiles.menuFile = "C:\\KORVA\\KVMNU";
  v.displayFiles.menuFileExists = true;
  return v;
}

}  // namespace korva::door
