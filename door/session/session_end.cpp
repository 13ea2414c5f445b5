// The two ends of a door run and their common shutdown, and the file error
// line that precedes most fatal ends.
#include "door/session/session_end.h"

#include <string>
#include <vector>

#include "door/io/caller_output.h"
#include "door/io/local_console.h"
#include "door/session/failure_lines.h"

namespace korva::door {

namespace {

constexpr const char* kStuffFile = "PCBSTUFF.KBD";
constexpr const char* kStuffWork = "PCBSTUFF.$$$";
constexpr const char* kFlagsLost =
    "Your flagged files could not be handed to the board: flag them there again.";

void closeIfOpen(Door& door, int& handle) {
  if (handle >= 0) door.files.closeFile(handle);
  handle = -1;
}

// The names of stuffText ("FLAG A.ZIP B.ZIP "), in order.
std::vector<std::string> flaggedNames(const std::string& stuff) {
  std::vector<std::string> names;
  size_t at = stuff.find(' ');
  while (at != std::string::npos) {
    const size_t next = stuff.find(' ', at + 1);
    std::string name = stuff.substr(at + 1, next == std::string::npos ? next : next - at - 1);
    if (!name.empty()) names.push_back(name);
    at = next;
  }
  return names;
}

// Writes `text` as a new file in one piece; the first error number, or 0.
int writeWholeFile(FileServices& files, const std::string& name, const std::string& text) {
  files.createFile(name);
  if (files.fileError != 0) return files.fileError;
  const int handle = files.openFile(name, platform::kWrite, platform::kCompatibility);
  if (handle < 0) return files.fileError;
  files.writeBytes(handle, text);
  int error = files.fileError;
  if (error == 0) {
    files.flushFile(handle);
    error = files.fileError;
  }
  files.closeFile(handle);
  return error != 0 ? error : files.fileError;
}

// Hands the flagged files to the host, which types the text at its prompt
// after the door. The file is written under another name and renamed over
// PCBSTUFF.KBD, so the host never finds half a command and an old file
// stays whole until the new one is. False when it could not be written: the
// caller log and standard error say so.
bool writeStuffFile(Door& door) {
  const std::string& stuff = door.session.stuffText;
  if (stuff.empty()) return true;
  FileServices& files = door.files;
  const std::string name = door.session.nodeRoot + kStuffFile;
  const std::string work = door.session.nodeRoot + kStuffWork;
  int error = writeWholeFile(files, work, stuff + "\r");
  if (error == 0) {
    files.renameFile(work, name);
    error = files.fileError;
  }
  if (error == 0) return true;
  files.deleteFile(work);
  door.out.outText = std::string(kStuffFile) + " not written (error " + std::to_string(error) +
                     "): flags lost";
  logLine(door);
  std::string names;
  for (const std::string& flagged : flaggedNames(stuff)) names += " " + flagged;
  reportFailureLine(door, name + " could not be written (error " + std::to_string(error) +
                              "); flagged files not handed to the board:" + names);
  return false;
}

// While the caller may still be there: the files he flagged are not queued.
void tellFlagsLost(Door& door) {
  door.out.outMode = 0;
  printBlankLineNoPaging(door);
  setOutput(door, 4, true, kFlagsLost);
  printLineNoPaging(door);
}

// Hosts that never read PCBSTUFF.KBD get the flagged names from a program
// of the sysop's choosing (KORVA_FLAG_COMMAND), run with the names as its
// arguments and never through a shell, so a name cannot become a command.
void runFlagCommand(Door& door) {
  const std::string program = door.platform.system.getEnv(kFlagCommandVariable);
  const std::string& stuff = door.session.stuffText;
  if (program.empty() || stuff.empty()) return;
  if (door.platform.system.runProgram(program, flaggedNames(stuff)) >= 0) return;
  door.out.outText = "Flag command not run: " + program.substr(program.find_last_of('/') + 1);
  logLine(door);
  reportFailureLine(door, std::string(kFlagCommandVariable) + " " + program +
                              " could not be run; flagged files not handed to it");
}

// Files, PCBSTUFF.KBD, local screen, caller's colour, port, hooks, flag
// command, caller log, in this order; then the run unwinds to main.
// PCBSTUFF.KBD is written while the caller may still be told that it could
// not be, and the caller log stays open for what the last steps report.
[[noreturn]] void shutdown(Door& door, int status) {
  Session& s = door.session;
  ConsoleState& console = door.console;
  closeIfOpen(door, s.workFileHandle);
  closeIfOpen(door, s.transferLogHandle);
  s.transferLogOpen = false;
  closeIfOpen(door, s.databaseHandle);
  const bool stuffed = writeStuffFile(door);
  if (!stuffed) tellFlagsLost(door);
  if (s.displayOn != 0) {
    door.screen.writeScreen(std::string(80, ' '), 24, 1, 7);
    door.screen.writeScreen(std::string(80, ' '), 25, 1, 7);
    door.screen.setCursor(-1, -1, 1);
    door.screen.refresh();
  }
  platform::Link& link = door.platform.link;
  if (s.colorGraphics && !s.localSession && !link.carrierLost()) {
    link.sendText(door.out.defaultColorSequence);
  }
  if (!s.localSession) link.closePort();
  unhookBreakKeys(door);
  runFlagCommand(door);
  if (console.callerLogOpen) closeIfOpen(door, console.callerLogHandle);
  console.callerLogOpen = false;

  const int signal = door.stopSignals != nullptr ? door.stopSignals->pending() : 0;
  if (status == kExitDone && !stuffed) status = kExitFailed;
  if (status == kExitDone && signal != 0 && signal != platform::kHangUpSignal) {
    status = signalExitStatus(signal);
  }
  throw ProgramExit{status};
}

std::string reasonText(int code) {
  switch (code) {
    case 53:
      return " (File not found)";
    case 68:
      return " (Device unavailable)";
    case 76:
      return " (Drive or Path not found)";
    case 86:
      return " (Locked by another process)";
    default:
      return " (Error reading file) (" + std::to_string(code) + ")";
  }
}

}  // namespace

void endSession(Door& door) {
  door.out.outText = "\r\n!|*";
  sendRip(door);
  shutdown(door, kExitDone);
}

void abortSession(Door& door, int status) { shutdown(door, status); }

bool callerGone(Door& door) {
  if (!door.session.localSession && door.platform.link.carrierLost()) return true;
  return door.stopSignals != nullptr && door.stopSignals->pending() != 0;
}

void reportFileError(Door& door) {
  OutputState& out = door.out;
  out.outMode = 0;
  printBlankLineNoPaging(door);
  const std::string reason = reasonText(door.files.fileError);
  if (door.session.localSession) out.localAttr = 7;
  setOutput(door, 4, true, "Error: " + door.session.errorFileName + reason);
  printLineNoPaging(door);
  reportFailureLine(door, out.outText);
  pauseSeconds(door, 4);
}

}  // namespace korva::door
