#include "manager/startup.h"

#include "common/config_record.h"
#include "common/program_exit.h"
#include "manager/manager_files.h"

namespace korva::manager {
namespace {

struct UsageLine {
  int row;
  bool value;  // values attribute, else explanations
  const char* text;
};

const UsageLine kUsage[] = {
    {5, true, "Usage:  KVDBM.EXE /UPDATE  [/EVENT] [/NOBAK]"},
    {6, false, "Use this command line to create or update the KORVA.DAT database."},
    {8, true, "Usage:  KVDBM.EXE /PURGE   [/EVENT] [/NOBAK]"},
    {9, false, "Use this command line to purge non-existant files from KORVA.DAT."},
    {11, true, "Usage:  KVDBM.EXE /TOP     [/EVENT]"},
    {12, false, "Use this command line to create or update the top download list."},
    {14, true, "Usage:  KVDBM /NEWDATE"},
    {15, false, "Use this command line to change the database 'first download date'."},
    {17, false, "/EVENT may be used where indicated.  This will cause KVDBM to use the"},
    {18, false, "default answers without prompting for changes."},
    {20, false, "/NOBAK may be used where indicated.  This will prevent KVDBM from"},
    {21, false, "making a backup of KORVA.DAT.  May use in conjunction with /EVENT."},
    {17, true, "/EVENT"},
    {20, true, "/NOBAK"},
};

// Reads a whole file opened read-only, deny-none; false with fileError set.
bool readWholeFile(FileServices& files, const std::string& path, int& handle, std::string& bytes) {
  handle = files.openFile(path, platform::kRead, platform::kDenyNone);
  if (handle < 0) return false;
  const int64_t length = files.fileLength(handle);
  bool ok = length >= 0;
  if (ok && length > 0) {
    bytes.assign(static_cast<size_t>(length), '\0');
    files.readBytes(handle, bytes);
    ok = files.fileError == 0;
  }
  const int error = files.fileError;
  files.closeFile(handle);
  files.fileError = error;
  return ok;
}

void readManagerConfig(Manager& m) {
  int handle = -1;
  std::string bytes;
  if (!readWholeFile(m.files, "KORVA.CNF", handle, bytes)) {
    exitWithFileError(m, m.files.fileError, "KORVA.CNF");
  }
  m.config = parseConfigRecord(bytes);
  if (m.config.configFormat < 20 || m.config.databaseType < 1) {
    exitWithMessage(m, "KORVA.CNF must be updated with KVSETUP 2.2!!", kExitRefused);
  }
  if (m.config.databaseType == 1)
    exitWithMessage(m, "KVSETUP 'Database type' may be 2 or 3, not 1", kExitRefused);
}

void readHostConfig(Manager& m) {
  std::string path = m.platform.system.getEnv("PCBDAT");
  int handle = -1;
  std::string bytes;
  bool ok = !path.empty() && readWholeFile(m.files, path, handle, bytes);
  if (!ok) {
    const std::string& fallback = m.config.hostConfigPath;
    // With PCBDAT unset an empty fallback is opened too, so its error shows.
    if (path.empty() || (!fallback.empty() && fallback != path)) {
      path = fallback;
      ok = readWholeFile(m.files, path, handle, bytes);
    }
  }
  if (!ok) exitWithFileError(m, m.files.fileError, path);
  m.host = parseHostConfig(bytes);
}

// One kvdbm at a time in a directory: the lock on the directory is held
// until the process ends (after its last file is closed), so a second run
// can neither work beside this one nor start in the moment this one's end
// is still tidying up. A file system that cannot lock lets the run go on.
void takeRunLock(Manager& m) {
  if (m.files.files().lockExclusive(".", m.run.runLock) == platform::kSharingViolation)
    exitWithMessage(m, "Another KVDBM is working in this directory", kExitBusy);
}

void drawFrame(Manager& m) {
  m.screen.clearWholeScreen();
  const int frame = m.palette.frame;
  writeAt(m, "\xDA" + std::string(78, '\xC4') + "\xBF", 1, 1, frame);
  for (int row = 2; row <= 24; ++row)
    writeAt(m, "\xB3" + std::string(78, ' ') + "\xB3", row, 1, frame);
  std::string banner = "  KVDBM - KORVA DataBase Manager";
  banner.resize(80, ' ');
  writeAt(m, banner, 25, 1, m.palette.boardTitle);
  m.screen.setCursor(25, 1, 0);
  refreshScreen(m);
}

[[noreturn]] void showUsage(Manager& m) {
  showBoardTitle(m);
  for (const UsageLine& line : kUsage) {
    writeAt(m, line.text, line.row, 5, line.value ? m.palette.value : m.palette.explanation);
  }
  waitForKey(m, true);
  m.run.failureLines.push_back("no command given (kvdbm --help lists them)");
  commonExit(m, kExitUsage);
}

void runCommand(Manager& m, void (*command)(Manager&), int64_t minimumMemory,
                const char* shortMessage) {
  if (m.run.freeMemory < minimumMemory) exitWithMessage(m, shortMessage);
  command(m);
}

}  // namespace

Switches parseSwitches(const std::string& tail) {
  auto has = [&](const char* s) { return tail.find(s) != std::string::npos; };
  Switches s;
  s.update = has("/UPDATE");
  s.purge = has("/PURGE");
  s.top = has("/TOP");
  s.newDate = has("/NEWDATE");
  s.event = has("/EVENT");
  s.noBackup = has("/NOBAK");
  s.noTest = has("/NOTEST");
  return s;
}

HostValues parseHostConfig(const std::string& bytes) {
  std::string line30, line31, line91, line94, line108;
  size_t start = 0;
  for (int number = 1; number <= 108 && start < bytes.size(); ++number) {
    size_t end = bytes.find('\r', start);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(start, end - start);
    if (number == 30) line30 = line;
    if (number == 31) line31 = line;
    if (number == 91) line91 = line;
    if (number == 94) line94 = line;
    if (number == 108) line108 = line;
    start = end + 2;
  }
  HostValues host;
  host.hostNodeNumber = decimalValue(line91);
  host.callerLogPath = trim(line30);
  if (host.hostNodeNumber > 0) host.callerLogPath += intToText(host.hostNodeNumber);
  host.conferenceFilePath = trim(line31);
  host.hostBoardName = trim(line94);
  host.highestConference = decimalValue(line108);
  return host;
}

Palette paletteFor(int adapterClass) {
  switch (adapterClass) {
    case 3:
    case 5:
    case 7:
    case 9:
    case 10:
    case 11:
      return kColourPalette;
    default:
      return kMonoPalette;
  }
}

void runManager(Manager& m, const std::string& commandTail, const CommandTable& commands) {
  const std::string tail = trim(upperCase(commandTail));
  drainKeys(m);
  m.palette = paletteFor(m.platform.display.adapterClass());
  m.switches = parseSwitches(tail);
  m.run.backupOff = m.switches.noBackup;
  readManagerConfig(m);
  drainKeys(m);
  readHostConfig(m);
  m.tokens.setTokenDelimiter(',');
  takeRunLock(m);
  // The marker tells doors to leave the database alone while this run lasts.
  m.files.createFile(kUpdateMarker);
  m.run.markerCreated = m.files.fileError == 0;
  drainKeys(m);
  drawFrame(m);
  m.run.freeMemory = largestFreeMemory(m.platform.system);

  if (m.switches.top) {
    runCommand(m, commands.top, 120000, "Not enough memory to run /TOP");
  } else if (m.switches.purge) {
    runCommand(m, commands.purge, 360000, "Not enough memory to run /PURGE");
  } else if (m.switches.update) {
    runCommand(m, commands.update, 180000, "Not enough memory to run UPDATE");
  } else if (!m.switches.newDate) {
    showUsage(m);
  } else {
    runCommand(m, commands.newDate, 110000, "Not enough memory to run NEWDATE");
  }
  commonExit(m);
}

}  // namespace korva::manager
