#include "door/session/startup.h"

#include <algorithm>

#include "common/blocked_names.h"
#include "common/program_exit.h"
#include "common/text_ops.h"
#include "common/whole_file.h"
#include "door/profile/profile_commands.h"
#include "door/session/command_line.h"
#include "door/session/command_loop.h"
#include "door/session/config_loader.h"
#include "door/session/display_files.h"
#include "door/session/host_files.h"
#include "door/session/host_session.h"
#include "door/session/serial_parameters.h"
#include "door/session/session_end.h"

namespace korva::door {
namespace {

constexpr int32_t kFossilAnswer = 0x1954;
// No session is longer (its minutes are a 16-bit count); a longer keyboard
// time-out could never end one, and in seconds it would overflow.
constexpr int32_t kLongestKeyboardTimeout = 32767;
constexpr int kUsageWaitTicks = 90;

// Waits `ticks` of the PC's 18.2 Hz timer, or until a key is typed.
void waitTicksOrKey(Door& door, int ticks) {
  platform::Platform& p = door.platform;
  p.keyboard.flush();
  const int64_t end = p.clock.monotonicMs() + int64_t{ticks} * 10000 / 182;
  while (p.keyboard.readKey() == 0) {
    const int64_t now = p.clock.monotonicMs();
    if (now >= end) return;
    p.waiter.waitForInput(static_cast<int>(end - now));
  }
}

[[noreturn]] void showUsage(Door& door) {
  static constexpr const char* kLines[] = {
      "DOOR configuration",
      "Usage:   KORVA CONFIG-FILE NODE-ROOT",
      "Example :korva  korva.cnf  c:\\pcb\\",
      "",
      "Local utility mode",
      "Usage:   KORVA CONFIG-FILE [FILENAME.EXT] /L",
      "Example: korva korva.cnf [korva20.zip] /L",
      "",
  };
  CallerTerminal& terminal = door.terminal;
  for (const char* line : kLines) terminal.showLocal(line);
  terminal.showLocal("Pausing for 5 seconds (press any key) ...", LineEnd::kStay);
  terminal.reportFailure(
      "usage: korva CONFIG-FILE NODE-ROOT, or korva CONFIG-FILE [FILENAME.EXT] /L"
      " (korva --help)");
  if (!terminal.nobodyWatching()) waitTicksOrKey(door, kUsageWaitTicks);
  terminal.unhookBreakKeys();
  throw ProgramExit{kExitUsage};
}

void showStartupError(Door& door, const std::string& message, bool& usageDue) {
  CallerTerminal& terminal = door.terminal;
  if (!usageDue) terminal.clearLocalScreen();
  terminal.showLocal("");
  terminal.showLocal(message);
  terminal.showLocal("");
  terminal.reportFailure(message);
  usageDue = true;
}

bool endsInSeparator(const std::string& path) {
  return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

// Directory of a program path, ending in its separator.
std::string directoryOf(const std::string& path) {
  const size_t last = path.find_last_of("\\/");
  return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

// The command line's words and switches, the program directory, and the
// checks of the configuration file and the node directory.
CommandLine readCommandLine(Door& door, const std::string& commandTail) {
  Session& s = door.session;
  platform::System& system = door.platform.system;
  const CommandLine line = parseCommandLine(commandTail);
  if (line.empty) {
    door.terminal.clearLocalScreen();
    showUsage(door);
  }
  s.commandTail = line.switchText;
  s.utilityMode = line.utilityMode;
  s.ppeMode = line.ppeMode;
  s.noRipOption = line.noRip;
  s.configPath = line.configPath;
  if (s.utilityMode || s.ppeMode) {
    // A file name, compared with the database's names in capitals.
    s.directFileName = upperCase(line.secondWord);
  } else {
    s.nodeRoot = line.secondWord;
  }

  s.programDir = directoryOf(system.programPath());
  if (isBareName(s.configPath)) s.configPath = s.programDir + s.configPath;

  bool usageDue = false;
  if (!s.configPath.empty() && door.files.fileExists(s.configPath) == 0) {
    showStartupError(door, s.configPath + " not found", usageDue);
  }
  if (s.nodeRoot.empty()) s.nodeRoot = system.getEnv("PCBDRIVE") + system.getEnv("PCBDIR");
  if (!s.utilityMode) {
    // A native path keeps its "/"; a DOS path gets back its "\".
    char separator = !s.nodeRoot.empty() && s.nodeRoot[0] == '/' ? '/' : '\\';
    if (endsInSeparator(s.nodeRoot)) {
      separator = s.nodeRoot.back();
      s.nodeRoot.pop_back();
    }
    if (!s.nodeRoot.empty() && !door.files.isDirectory(s.nodeRoot)) {
      showStartupError(door, s.nodeRoot + " invalid location", usageDue);
    }
    if (!s.nodeRoot.empty() && !endsInSeparator(s.nodeRoot)) s.nodeRoot += separator;
  }
  if (usageDue) showUsage(door);
  s.pcbdatPath = system.getEnv("PCBDAT");
  return line;
}

void applyCommandSwitches(Door& door, const CommandLine& line) {
  Session& s = door.session;
  if (line.noCallerLog) s.noCallerLogOption = true;
  if (line.noPrinter) s.printerOn = 0;
  if (line.noBeep) {
    s.callerAlarm = 0;
    s.noBeepOption = true;
  }
}

void loadBlockedNames(Door& door) {
  std::string text;
  // A missing or unreadable list blocks nothing.
  if (readWholeFile(door.files, door.session.programDir + "BLOCK.DAT", text, kBlockFileLimit)) {
    door.session.blockedNames = parseBlockPatterns(text);
  }
}

bool isColorAdapter(int adapterClass) {
  static constexpr int kColorClasses[] = {3, 5, 7, 9, 10, 11};
  return std::find(std::begin(kColorClasses), std::end(kColorClasses), adapterClass) !=
         std::end(kColorClasses);
}

void openCallerLink(Door& door) {
  Session& s = door.session;
  CallerTerminal& terminal = door.terminal;
  selectSerialParameters(s, door.platform.system.getEnv("PCB"));
  platform::Link& link = door.platform.link;
  if (!s.localSession) {
    s.linkOpen = link.openPort(s.portArgument, s.irqArgument, s.flowControl, s.fossilMode);
  }
  door.setUpTerminal();
  if (s.localSession) return;
  if (s.fossilMode && s.irqArgument != kFossilAnswer) {
    const std::string message = "Error initializing FOSSIL (" + intToText(s.irqArgument) + ")";
    terminal.clearLocalScreen();
    terminal.showLocal(message);
    terminal.reportFailure(message);
    terminal.pause(5);
    abortSession(door, kExitFailed);
  }
  // A line that could not be opened is a failure; a caller who is already
  // gone ends the session as a hang-up does.
  if (!s.linkOpen) {
    terminal.reportFailure("the caller's link could not be opened");
    abortSession(door, kExitFailed);
  }
  if (link.carrierLost()) abortSession(door);
}

// The host's input colour, for the answers the caller types.
void setInputColor(Door& door) {
  Session& s = door.session;
  s.inputAttribute = s.utilityMode ? 7 : hostDefaultColor(s);
  s.inputColorSequence.clear();
  if (s.colorGraphics) {
    s.inputColorSequence =
        "\x1b[" + intToText(s.hostColorCode) + ";" + intToText(s.hostColorBright) + "m";
  }
  door.setUpTerminal();
}

void openTransferLog(Door& door) {
  Session& s = door.session;
  FileServices& files = door.files;
  const int handle = files.openFile(s.config.transferLogPath, platform::kRead, platform::kDenyNone);
  if (handle < 0) {
    if (s.usesDatabase) return;  // the database alone still answers
    door.terminal.log(door.terminal.reportFileError(s.config.transferLogPath, files.fileError));
    abortSession(door, kExitFailed);
  }
  s.transferLogHandle = handle;
  s.transferLogOpen = true;
  s.transferLogLength = files.fileLength(handle);
}

}  // namespace

void runDoor(Door& door, const std::string& commandTail) {
  Session& s = door.session;
  platform::System& system = door.platform.system;
  door.terminal.hookBreakKeys();
  // The start values (page length 23, node width 2, colour 7, no IRQ, a blank
  // sysop flag, a local session until the drop file says otherwise) are the
  // records' initial values.
  const CommandLine line = readCommandLine(door, commandTail);

  if (!s.utilityMode) readHostSession(door);
  applyCommandSwitches(door, line);
  loadConfig(door);
  if (!s.utilityMode && s.securityLevel < s.config.privilegedSecurity) loadBlockedNames(door);

  if (s.utilityMode) {
    s.colorGraphics = false;
    s.minutesLeft = 90;
    s.ansiCapable = true;
    s.localSession = true;
    if (s.securityLevel < 1) s.securityLevel = 999;
  }
  s.zippyAllowed = s.securityLevel >= s.config.privilegedSecurity;
  if (s.keyboardTimeoutMinutes < 1) s.keyboardTimeoutMinutes = 3;
  s.keyboardTimeoutMinutes = std::min(s.keyboardTimeoutMinutes, kLongestKeyboardTimeout);

  const bool colorAdapter = isColorAdapter(door.platform.display.adapterClass());
  s.statusHighlight = colorAdapter ? 0x4E : 0x07;
  if (s.utilityMode && colorAdapter) s.colorGraphics = true;

  openCallerLink(door);
  door.terminal.startClock(s.minutesLeft);
  setInputColor(door);
  door.terminal.startScreen();

  if (!s.utilityMode && !s.ppeMode) s.directFileName = upperCase(trim(system.getEnv("PCBDOOR")));
  s.directProfile = !s.directFileName.empty();
  if (s.directProfile && s.directFileName.find('.') == std::string::npos) {
    s.directFileName += s.defaultExtension;
  }

  if (s.usesTransferLog) openTransferLog(door);
  resolveDisplayFiles(s, [&](const std::string& name) { return door.files.fileExists(name) != 0; });

  if (!s.ppeMode) {
    door.terminal.sendRip("\r\n!|*");
    door.terminal.sendRip("!|w0000270N12");
  }

  if (s.directProfile) selectFile(door, s.directFileName);
  commandLoop(door);
}

}  // namespace korva::door
