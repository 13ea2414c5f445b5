// The two ends of a door run and their common shutdown, and the file error
// line that precedes most fatal ends.
#include "door/session/session_end.h"

#include <string>
#include <vector>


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
  door.terminal.log(std::string(kStuffFile) + " not written (error " + std::to_string(error) +
                    "): flags lost");
  std::string names;
  for (const std::string& flagged : flaggedNames(stuff)) names += " " + flagged;
  door.terminal.reportFailure(name + " could not be written (error " + std::to_string(error) +
                              "); flagged files not handed to the board:" + names);
  return false;
}

// While the caller may still be there: the files he flagged are not queued.
void tellFlagsLost(Door& door) {
  door.terminal.printBlankDirect();
  door.terminal.printDirect(kErrorStyle, kFlagsLost);
}

// Hosts that never read PCBSTUFF.KBD get the flagged names from a program
// of the sysop's choosing (KORVA_FLAG_COMMAND), run with the names as its
// arguments and never through a shell, so a name cannot become a command.
void runFlagCommand(Door& door) {
  const std::string program = door.platform.system.getEnv(kFlagCommandVariable);
  const std::string& stuff = door.session.stuffText;
  if (program.empty() || stuff.empty()) return;
  if (door.platform.system.runProgram(program, flaggedNames(stuff)) >= 0) return;
  door.terminal.log("Flag command not run: " + program.substr(program.find_last_of('/') + 1));
  door.terminal.reportFailure(std::string(kFlagCommandVariable) + " " + program +
                              " could not be run; flagged files not handed to it");
}

// Files, PCBSTUFF.KBD, local screen, caller's colour, port, hooks, flag
// command, caller log, in this order; then the run unwinds to main.
// PCBSTUFF.KBD is written while the caller may still be told that it could
// not be, and the caller log stays open for what the last steps report.
[[noreturn]] void shutdown(Door& door, int status) {
  Session& s = door.session;
  CallerTerminal& terminal = door.terminal;
  closeIfOpen(door, s.transferLogHandle);
  s.transferLogOpen = false;
  closeIfOpen(door, s.databaseHandle);
  const bool stuffed = writeStuffFile(door);
  if (!stuffed) tellFlagsLost(door);
  terminal.releaseScreen();
  terminal.restoreCallerColor();
  terminal.closeLink();
  terminal.unhookBreakKeys();
  runFlagCommand(door);
  terminal.closeCallerLog();

  const int signal = door.stopSignals != nullptr ? door.stopSignals->pending() : 0;
  if (status == kExitDone && !stuffed) status = kExitFailed;
  if (status == kExitDone && signal != 0 && signal != platform::kHangUpSignal) {
    status = signalExitStatus(signal);
  }
  throw ProgramExit{status};
}

}  // namespace

void endSession(Door& door) {
  door.terminal.sendRip("\r\n!|*");
  shutdown(door, kExitDone);
}

void abortSession(Door& door, int status) { shutdown(door, status); }

void Door::hangUp() { abortSession(*this); }
void Door::timeUsedUp() { abortSession(*this); }
void Door::keyboardTimedOut() { endSession(*this); }
void Door::finish() { endSession(*this); }
void Door::fail(ExitStatus status) { abortSession(*this, status); }

}  // namespace korva::door
