#include "door/session/startup.h"

#include <algorithm>

#include "common/blocked_names.h"
#include "common/program_exit.h"
#include "common/text_ops.h"
#include "common/whole_file.h"
#include "door/io/run_end.h"
#include "door/profile/file_name_rules.h"
#include "door/session/config_loader.h"

namespace korva::door {
namespace {

constexpr int32_t kFossilAnswer = 0x1954;
// No session is longer (its minutes are a 16-bit count); a longer keyboard
// time-out could never end one, and in seconds it would overflow.
constexpr int32_t kLongestKeyboardTimeout = 32767;
constexpr int32_t kUtilityMinutes = 90;
constexpr int32_t kUtilitySecurity = 999;
constexpr int kUsageWaitTicks = 90;
constexpr const char* kHostStartConfig = "./KORVA.CNF";
constexpr const char* kHostStartNode = "./";
constexpr const char* kTelnetUnderIcy =
    "/TELNET is not for icy_board, which has taken the telnet off the caller's link: remove it "
    "from the door's command line";
constexpr const char* kNodeInUse =
    "The door is in use on another node.  Please try again in a few minutes.";

// Waits `ticks` of the PC's 18.2 Hz timer, or until a key is typed.
void waitTicksOrKey(platform::Platform& p, int ticks) {
  // Drops keys typed earlier, which would otherwise end the pause at once.
  p.keyboard.flush();
  // 18.2 ticks a second make 10000/182 ms a tick; the usage's 90 ticks give 900000 / 182 = 4945
  // ms, the "5 seconds" it announces.
  const int64_t end = p.clock.monotonicMs() + int64_t{ticks} * 10000 / 182;
  while (p.keyboard.readKey() == 0) {
    const int64_t now = p.clock.monotonicMs();
    if (now >= end) return;
    // Sleeps for no more than the time left; the loop then looks again, as waking doesn't prove
    // that a key was typed.
    p.waiter.waitForInput(static_cast<int>(end - now));
  }
}

[[noreturn]] void showUsage(StartupContext& start) {
  static constexpr const char* kLines[] = {
      "DOOR configuration",
      "Usage:   KORVA CONFIG-FILE NODE-DIRECTORY",
      "Example :korva  korva.cnf  c:\\pcb\\",
      "",
      "Local utility mode",
      "Usage:   KORVA CONFIG-FILE [FILENAME.EXT] /L",
      "Example: korva korva.cnf [korva20.zip] /L",
      "",
  };
  CallerTerminal& terminal = start.terminal;
  for (const char* line : kLines) terminal.showLocal(line);
  terminal.showLocal("Pausing for 5 seconds (press any key) ...", LineEnd::kStay);
  terminal.reportFailure(
      "usage: korva CONFIG-FILE NODE-DIRECTORY, or korva CONFIG-FILE [FILENAME.EXT] /L"
      " (korva --help)");
  if (!terminal.nobodyWatching()) waitTicksOrKey(start.platform, kUsageWaitTicks);
  terminal.unhookBreakKeys();
  throw ProgramExit{kExitUsage};
}

// `message` on the local screen; `line` (the message, or more about it)
// on standard error.
void showStartupError(CallerTerminal& terminal, const std::string& message, bool& usageDue,
                      const std::string& line) {
  if (!usageDue) terminal.clearLocalScreen();
  terminal.showLocal("");
  terminal.showLocal(message);
  terminal.showLocal("");
  terminal.reportFailure(line);
  usageDue = true;
}

bool endsInSeparator(const std::string& path) {
  return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

// icy_board runs a door with no words, in the door's own directory, where
// it has just written the drop files: a current directory that holds one
// is such a start.
bool startedByHostHere(FileServices& files) {
  return files.fileExists("PCBOARD.SYS") || files.fileExists(kDoor32File);
}

// The command line's paths, the program directory, and the checks of the
// configuration file and the node directory.
void takeCommandLine(StartupContext& start, const DoorArguments& arguments, SessionValues& v) {
  platform::System& system = start.platform.system;
  const CommandLine& line = arguments.commandLine;
  const bool hostStart = line.empty && startedByHostHere(start.files);
  if (line.empty && !hostStart) {
    // A host's door entry whose drop file is of another kind (DOOR.SYS,
    // DORINFO1.DEF) starts the door so too.
    start.terminal.reportFailure(
        "started with no words, and no PCBOARD.SYS or DOOR32.SYS in the current directory "
        "(icy_board: the door's drop file must be PCBOARD.SYS or DOOR32.SYS)");
    start.terminal.clearLocalScreen();
    showUsage(start);
  }
  v.commandLine = line;
  v.pcbValue = arguments.pcbValue;
  v.configPath = line.configPath;
  if (hostStart) {
    // KORVA.CNF and the drop files in the current directory.
    v.configPath = kHostStartConfig;
    v.nodeRoot = kHostStartNode;
  } else if (line.utilityMode || line.ppeMode) {
    // A file name, as given: looked up in the case given first.
    v.directFileName = line.secondWord;
  } else {
    v.nodeRoot = line.secondWord;
  }

  const platform::ProgramDirectory programDirectory = system.programDirectory();
  v.programDir = programDirectory.withSeparator();
  std::string why = "the program directory is " + programDirectory.described();
  if (programDirectory.source != platform::ProgramDirectory::Source::kSetting)
    why += std::string("; ") + platform::kProgramDirVariable + " names another";
  start.terminal.noteProgramDirectory(v.programDir, why);
  const bool bareName = isBareName(v.configPath);
  if (bareName) v.configPath = v.programDir + v.configPath;

  bool usageDue = false;
  if (!v.configPath.empty() && !start.files.fileExists(v.configPath)) {
    const std::string message = v.configPath + " not found";
    showStartupError(
        start.terminal, message, usageDue,
        bareName ? message + ": " + why + ", or give CONFIG-FILE with its directory" : message);
  }
  if (v.nodeRoot.empty()) v.nodeRoot = system.getEnv("PCBDRIVE") + system.getEnv("PCBDIR");
  if (!line.utilityMode) {
    // A native path keeps its "/"; a DOS path gets back its "\".
    char separator = !v.nodeRoot.empty() && v.nodeRoot[0] == '/' ? '/' : '\\';
    if (endsInSeparator(v.nodeRoot)) {
      separator = v.nodeRoot.back();
      v.nodeRoot.pop_back();
    }
    if (!v.nodeRoot.empty() && !start.files.isDirectory(v.nodeRoot)) {
      const std::string message = v.nodeRoot + " invalid location";
      showStartupError(start.terminal, message, usageDue, message);
    }
    if (!v.nodeRoot.empty() && !endsInSeparator(v.nodeRoot)) v.nodeRoot += separator;
  }
  if (usageDue) showUsage(start);
  v.pcbdatPath = system.getEnv("PCBDAT");
}

void readHostSession(StartupContext& start, const DoorArguments& arguments, SessionValues& v) {
  HostDropFile found = readDropFileIn(start, v.nodeRoot, v.commandLine.noRip);
  DropFile& drop = found.drop;
  if (v.commandLine.conference) drop.conferenceNumber = *v.commandLine.conference;
  // A link the sysop named carries a remote caller (icy_board writes
  // "Local" for every caller, and DOOR32.SYS hosts comm type 0). Without
  // one, icy's callers are all on its pipes, its sysop's own session too:
  // the speed and the port byte say nothing, the caller is on standard I/O.
  if (arguments.linkNamed) {
    drop.localSession = false;
    drop.localCaller = false;
  } else if (found.door32 && found.door32->comm == Door32Comm::kSocket) {
    start.platform.link.useSocket(found.door32->commHandle);
  } else if (found.icy) {
    drop.localSession = false;
    drop.localCaller = false;
    drop.comPort = 0;
  }
  v.host.drop = drop;
  v.localSession = drop.localSession;
  v.colorGraphics = drop.colorGraphics;
  v.ansiCapable = drop.ansiCapable;
  start.terminal.setUp(callerSetupOf(v));
  // From here on the door knows whether a remote caller is on standard I/O:
  // if so, the terminal there is his, no longer the local screen.
  if (!drop.localSession && start.platform.link.onStandardIo(drop.comPort)) {
    start.platform.console.callerOnStandardIo();
  }
  // icy has taken the telnet off its pipes: the door's would reach the
  // caller as stray bytes and every 0xFF twice.
  if (found.icy && arguments.telnet) {
    start.terminal.reportError(kTelnetUnderIcy);
    endRun(RunEnd::kFailed, kExitUsage);
  }
  chooseConfigVariant(start, v);
  v.host = readHostFiles(start, found, v.nodeRoot, v.pcbdatPath,
                         [&] { return hostConfigPathIn(start.files, v.configPath); });
}

// One door run at a time on a set of drop files: a host that starts every
// node in one directory (icy_board) writes one set of them for all. The run
// that has them keeps them locked to its end; another is turned away
// before it shows anything of the files, which are no longer its caller's.
void claimDropFile(StartupContext& start, SessionValues& v) {
  const int error = start.files.files().lockExclusive(v.host.dropFilePath, v.dropFileLock);
  if (error != platform::kSharingViolation) return;  // a file system that cannot lock lets it be
  CallerTerminal& terminal = start.terminal;
  terminal.printBlankDirect();
  terminal.printDirect(kErrorStyle, kNodeInUse);
  terminal.reportFailure("another run of the door has the drop file " + v.host.dropFilePath +
                         ": give each node a door directory of its own");
  terminal.pause(3);
  endRun(RunEnd::kFailed, kExitBusy);
}

std::vector<std::string> loadBlockedNames(FileServices& files, const std::string& programDir) {
  std::string text;
  // A missing or unreadable list blocks nothing.
  if (!readWholeFile(files, programDir + "BLOCK.DAT", text, kBlockFileLimit)) return {};
  return parseBlockPatterns(text);
}

bool isColorAdapter(int adapterClass) {
  static constexpr int kColorClasses[] = {3, 5, 7, 9, 10, 11};
  return std::find(std::begin(kColorClasses), std::end(kColorClasses), adapterClass) !=
         std::end(kColorClasses);
}

void openCallerLink(StartupContext& start, SessionValues& v) {
  CallerTerminal& terminal = start.terminal;
  v.serial = selectSerialParameters(v.host.config, v.host.drop.comPort, v.localSession, v.pcbValue);
  SerialParameters& serial = *v.serial;
  platform::Link& link = start.platform.link;
  if (!v.localSession) {
    v.linkOpen = link.openPort(serial.port, serial.irq, serial.flowControl, serial.fossil);
  }
  terminal.setUp(callerSetupOf(v));
  if (v.localSession) return;
  if (serial.fossil && serial.irq != kFossilAnswer) {
    const std::string message = "Error initializing FOSSIL (" + intToText(serial.irq) + ")";
    terminal.clearLocalScreen();
    terminal.showLocal(message);
    terminal.reportFailure(message);
    terminal.pause(5);
    endRun(RunEnd::kFailed, kExitFailed);
  }
  // A line that could not be opened is a failure; a caller who is already
  // gone ends the session as a hang-up does.
  if (!v.linkOpen) {
    terminal.reportFailure("the caller's link could not be opened");
    endRun(RunEnd::kFailed, kExitFailed);
  }
  if (link.carrierLost()) endRun(RunEnd::kHangUp);
}

// The host's input colour, for the answers the caller types.
InputColor inputColorOf(const SessionValues& v) {
  InputColor input;
  // Utility mode has no host configuration to take a colour from.
  input.localAttribute = v.utilityMode() ? 7 : hostDefaultColor(v.host.config, v.localSession);
  // Without colour the sequence stays empty. With code 33 and bright 1 it would be ESC[33;1m.
  if (v.colorGraphics) {
    input.sequence = "\x1b[" + intToText(v.host.config.inputColorCode) + ";" +
                     intToText(v.host.config.inputColorBright) + "m";
  }
  return input;
}

void openTransferLog(StartupContext& start, const SessionValues& v, TransferLog& log) {
  const std::string& path = v.config.record.transferLogPath;
  if (log.open(path)) return;
  if (v.config.modes.usesDatabase()) return;  // the database alone still answers
  start.terminal.log(start.terminal.reportFileError(path, start.files.fileError));
  endRun(RunEnd::kFailed, kExitFailed);
}

}  // namespace

void startSession(StartupContext& start, const DoorArguments& arguments, SessionValues& v,
                  TransferLog& transferLog) {
  platform::System& system = start.platform.system;
  CallerTerminal& terminal = start.terminal;
  terminal.hookBreakKeys();
  takeCommandLine(start, arguments, v);
  const bool utility = v.utilityMode();

  if (!utility) readHostSession(start, arguments, v);
  loadConfig(start, v);
  // icy_board's board names its transfer log; KORVA.CNF need not again.
  if (v.host.icy && !v.host.icy->transferLogPath.empty()) {
    v.config.record.transferLogPath = v.host.icy->transferLogPath;
  }
  v.securityLevel = v.host.securityLevel;
  const int32_t privileged = v.config.record.privilegedSecurity;
  if (!utility && v.securityLevel < privileged) {
    v.blockedNames = loadBlockedNames(start.files, v.programDir);
  }

  v.minutesLeft = v.host.drop.minutesLeft;
  // icy_board gives 0 minutes to a caller it sets no limit; from any other
  // host 0 minutes are no time left.
  v.noTimeLimit = !utility && v.minutesLeft == 0 && v.host.zeroMinutesIsNoLimit;
  if (utility) {
    v.colorGraphics = false;
    v.minutesLeft = kUtilityMinutes;
    v.ansiCapable = true;
    v.localSession = true;
    if (v.securityLevel < 1) v.securityLevel = kUtilitySecurity;
  }
  v.zippyAllowed = v.securityLevel >= privileged;
  v.keyboardTimeoutMinutes = v.host.config.keyboardTimeoutMinutes;
  if (v.keyboardTimeoutMinutes < 1) v.keyboardTimeoutMinutes = 3;
  v.keyboardTimeoutMinutes = std::min(v.keyboardTimeoutMinutes, kLongestKeyboardTimeout);

  const bool colorAdapter = isColorAdapter(start.platform.display.adapterClass());
  v.statusHighlight = colorAdapter ? 0x4E : 0x07;
  if (utility && colorAdapter) v.colorGraphics = true;

  openCallerLink(start, v);
  if (!utility) claimDropFile(start, v);
  terminal.startClock(v.minutesLeft, v.noTimeLimit);
  v.input = inputColorOf(v);
  terminal.setUp(callerSetupOf(v));
  terminal.startScreen();

  if (!utility && !v.ppeMode()) v.directFileName = trim(system.getEnv("PCBDOOR"));
  v.defaultExtension = defaultExtensionOf(v.config, v.host.config.defaultExtension);
  if (!v.directFileName.empty()) {
    v.directFileName = withDefaultExtension(v.directFileName, v.defaultExtension);
  }

  if (v.config.modes.usesTransferLog()) openTransferLog(start, v, transferLog);
  v.displayFiles =
      resolveDisplayFiles(v.programDir, v.securityLevel, v.host.drop.nameSuffix,
                          [&](const std::string& name) { return start.files.fileExists(name); });

  if (!v.ppeMode()) {
    terminal.sendRip("\r\n!|*");
    terminal.sendRip("!|w0000270N12");
  }
}

}  // namespace korva::door
