#include "manager/startup.h"

#include "common/config_fields.h"
#include "common/config_record.h"
#include "common/icy_board.h"
#include "common/program_exit.h"
#include "common/transfer_database.h"
#include "common/whole_file.h"
#include "manager/common_exit.h"
#include "manager/failure_lines.h"
#include "manager/field_editor.h"
#include "manager/keys.h"
#include "manager/manager_files.h"
#include "manager/manager_run.h"
#include "manager/message_box.h"
#include "manager/palette.h"
#include "manager/screen.h"

namespace korva::manager {
namespace {

struct UsageLine {
  int row;
  bool value;  // values attribute, else explanations
  const char* text;
  int column = 5;
};

// Every command and switch, as the program is called on Linux.
const UsageLine kUsage[] = {
    {5, true, "Usage:  kvdbm /UPDATE  [/EVENT] [/NOBAK] [/NOTEST]"},
    {6, false, "Use this command line to create or update the KORVA.DAT database."},
    {7, true, "Usage:  kvdbm /PURGE   [/EVENT] [/NOBAK] [/FORCE]"},
    {8, false, "Use this command line to purge missing files from KORVA.DAT."},
    {9, true, "Usage:  kvdbm /TOP     [/EVENT]"},
    {10, false, "Use this command line to create or update the top download list."},
    {11, true, "Usage:  kvdbm /NEWDATE"},
    {12, false, "Use this command line to change the database 'first download date'."},
    {13, true, "Usage:  kvdbm /EXPORT:JSON  /EXPORT:CSV  /CHECK  /DEAD:days"},
    {14, false, "These print KORVA.DAT, check it, or list the files nobody fetched."},
    {16, false, "/EVENT may be used where indicated.  This will cause KVDBM to use the"},
    {17, false, "default answers without prompting for changes."},
    {18, false, "/NOBAK may be used where indicated.  This will prevent KVDBM from"},
    {19, false, "making a backup of KORVA.DAT.  May use in conjunction with /EVENT."},
    {20, false, "/NOTEST skips the free disk space test; /FORCE lets /PURGE drop more"},
    {21, false, "than its limit of the records.  kvdbm --help and kvdbm(1) tell more."},
    {16, true, "/EVENT"},
    {18, true, "/NOBAK"},
    {20, true, "/NOTEST"},
    {20, true, "/FORCE", 45},
};

// KORVA.CNF is 1125 bytes and the host's main configuration a few
// kilobytes; no more than this of either is read, so no line of them can
// grow without end.
constexpr size_t kSettingsFileLimit = 1 << 20;

Ending readManagerConfig(ManagerRun& m) {
  std::string bytes;
  if (!readWholeFile(m.files, "KORVA.CNF", bytes, kSettingsFileLimit)) {
    return exitWithFileError(m, m.files.fileError, "KORVA.CNF");
  }
  m.config = parseConfigRecord(bytes);
  if (m.config.configFormat < kConfigFormat || m.config.databaseType < 1) {
    return exitWithMessage(m, "KORVA.CNF must be updated with kvconf 2.2!!", kExitRefused);
  }
  if (m.config.databaseKind() == DatabaseType::kLogOnly)
    return exitWithMessage(m, "kvconf 'Database type' may be 2 or 3, not 1", kExitRefused);
  return {};
}

// icy_board's board, named by KORVA.CNF's host configuration path; its
// transfer log is the one /UPDATE reads.
Ending readIcyBoardConfig(ManagerRun& m, const std::string& path) {
  IcyBoard board;
  const IcyRead read = readIcyBoard(m.files, path, board);
  if (read.fileError != 0) return exitWithFileError(m, read.fileError, read.path);
  if (!read.ok()) return exitWithMessage(m, "Error : " + read.failureText());
  if (!board.transferLogPath.empty()) m.config.managerLogPath = board.transferLogPath;
  m.host = hostValuesOf(std::move(board));
  return {};
}

Ending readHostConfig(ManagerRun& m) {
  std::string path = m.platform.system.getEnv("PCBDAT");
  std::string bytes;
  bool ok = !path.empty() && readWholeFile(m.files, path, bytes, kSettingsFileLimit);
  if (!ok) {
    const std::string& fallback = m.config.hostConfigPath;
    // With PCBDAT unset an empty fallback is opened too, so its error shows.
    if (path.empty() || (!fallback.empty() && fallback != path)) {
      path = fallback;
      if (namesIcyBoardConfig(path)) return readIcyBoardConfig(m, path);
      ok = readWholeFile(m.files, path, bytes, kSettingsFileLimit);
    }
  }
  if (!ok) return exitWithFileError(m, m.files.fileError, path);
  m.host = parseHostConfig(bytes);
  return {};
}

// One kvdbm at a time in a directory: the lock on the directory is held
// until the process ends (after its last file is closed), so a second run
// can neither work beside this one nor start in the moment this one's end
// is still tidying up. A file system that cannot lock lets the run go on.
Ending takeRunLock(ManagerRun& m) {
  if (m.files.files().lockExclusive(".", m.run.runLock) == platform::kSharingViolation) {
    return exitWithMessage(
        m, "Another KVDBM is working in this directory", kExitBusy,
        "Another KVDBM is working in " + m.platform.system.programDirectory().path);
  }
  return {};
}

// The marker tells doors to leave the database alone while this run lasts;
// a run that cannot make it must not go on as if they did.
Ending createUpdateMarker(ManagerRun& m) {
  m.files.createFile(kUpdateMarker);
  if (m.files.fileError != 0)
    return exitWithFileError(m, m.files.fileError, kUpdateMarker, "create");
  m.run.markerCreated = true;
  return {};
}

void drawFrame(ManagerRun& m) {
  m.screen.clearWholeScreen();
  const int frame = m.palette.frame;
  writeAt(m, "\xDA" + std::string(78, '\xC4') + "\xBF", 1, 1, frame);
  // A bottom border on row 24 closes the frame on a terminal of 24 rows
  // too, where the banner row is not shown.
  for (int row = 2; row <= 23; ++row)
    writeAt(m, "\xB3" + std::string(78, ' ') + "\xB3", row, 1, frame);
  writeAt(m, "\xC0" + std::string(78, '\xC4') + "\xD9", 24, 1, frame);
  std::string banner = "  KVDBM - KORVA DataBase Manager";
  banner.resize(80, ' ');
  writeAt(m, banner, 25, 1, m.palette.boardTitle);
  m.screen.setCursor(25, 1, kCursorHidden);
  refreshScreen(m);
}

RunEnd showUsage(ManagerRun& m) {
  showBoardTitle(m);
  for (const UsageLine& line : kUsage) {
    writeAt(m, line.text, line.row, line.column,
            line.value ? m.palette.value : m.palette.explanation);
  }
  if (Ending end = waitForKey(m, true)) return *end;
  m.run.failureLines.push_back("no command given (kvdbm --help lists them)");
  return commonExit(m, kExitUsage);
}

RunEnd runCommand(ManagerRun& m, RunEnd (*command)(ManagerRun&), int64_t minimumMemory,
                  const char* shortMessage) {
  if (m.run.freeMemory < minimumMemory) return exitWithMessage(m, shortMessage);
  return command(m);
}

}  // namespace

RunEnd runManager(ManagerRun& m, const CommandTable& commands) {
  drainKeys(m);
  m.palette = paletteFor(m.platform.display.adapterClass());
  if (m.switches.plain.runsFirst()) return commands.plain(m);
  m.run.backupOff = m.switches.noBackup;
  if (Ending end = readManagerConfig(m)) return *end;
  drainKeys(m);
  if (Ending end = readHostConfig(m)) return *end;
  if (m.switches.plain.command == PlainCommand::kDead) return commands.plain(m);
  // Every command asks without /EVENT: with nobody to answer, the run ends
  // before it holds the directory, so a run beside it (the nightly /UPDATE)
  // is not turned away for it.
  const bool command =
      m.switches.top || m.switches.purge || m.switches.update || m.switches.newDate;
  if (command && !m.switches.event && !m.platform.display.attached())
    return exitWithMessage(m, kNoTerminalMessage, kExitUsage);
  if (Ending end = takeRunLock(m)) return *end;
  if (Ending end = createUpdateMarker(m)) return *end;
  drainKeys(m);
  drawFrame(m);
  m.run.freeMemory = largestFreeMemory(m.platform.system);

  if (m.switches.top) return runCommand(m, commands.top, 120000, "Not enough memory to run /TOP");
  if (m.switches.purge)
    return runCommand(m, commands.purge, 360000, "Not enough memory to run /PURGE");
  if (m.switches.update)
    return runCommand(m, commands.update, 180000, "Not enough memory to run UPDATE");
  if (!m.switches.newDate) return showUsage(m);
  return runCommand(m, commands.newDate, 110000, "Not enough memory to run NEWDATE");
}

}  // namespace korva::manager
