// The two ends of a door run and their common shutdown, and the file error
// line that precedes most fatal ends.
#include "door/session/session_end.h"

#include <string>
#include <vector>

#include "common/program_exit.h"
#include "door/io/caller_output.h"
#include "door/io/local_console.h"

namespace korva::door {

namespace {

void closeIfOpen(Door& door, int& handle) {
  if (handle >= 0) door.files.closeFile(handle);
  handle = -1;
}

// Handing flagged files back to the host: the host runs the text as typed
// at its prompt. Nothing here is checked or reported.
void writeStuffFile(Door& door) {
  const std::string& stuff = door.session.stuffText;
  if (stuff.empty()) return;
  const std::string name = door.session.nodeRoot + "PCBSTUFF.KBD";
  door.files.createFile(name);
  int handle = door.files.openFile(name, 1, 0);
  if (handle < 0) return;
  door.files.writeBytes(handle, stuff + "\r");
  door.files.closeFile(handle);
}

// Hosts that never read PCBSTUFF.KBD get the flagged names from a program
// of the sysop's choosing (KORVA_FLAG_COMMAND), run with the names as its
// arguments and never through a shell, so a name cannot become a command.
void runFlagCommand(Door& door) {
  const std::string program = door.platform.system.getEnv(kFlagCommandVariable);
  const std::string& stuff = door.session.stuffText;
  if (program.empty() || stuff.empty()) return;
  std::vector<std::string> names;
  size_t at = stuff.find(' ');
  while (at != std::string::npos) {
    const size_t next = stuff.find(' ', at + 1);
    std::string name = stuff.substr(at + 1, next == std::string::npos ? next : next - at - 1);
    if (!name.empty()) names.push_back(name);
    at = next;
  }
  door.platform.system.runProgram(program, names);
}

// Files, local screen, caller's colour, port, hooks, PCBSTUFF.KBD, in this
// order; then the run unwinds to main.
[[noreturn]] void shutdown(Door& door) {
  Session& s = door.session;
  ConsoleState& console = door.console;
  closeIfOpen(door, s.workFileHandle);
  closeIfOpen(door, s.transferLogHandle);
  s.transferLogOpen = false;
  closeIfOpen(door, s.databaseHandle);
  if (console.callerLogOpen) closeIfOpen(door, console.callerLogHandle);
  console.callerLogOpen = false;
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
  writeStuffFile(door);
  runFlagCommand(door);
  throw ProgramExit{};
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
  shutdown(door);
}

void abortSession(Door& door) { shutdown(door); }

void reportFileError(Door& door) {
  OutputState& out = door.out;
  out.outMode = 0;
  printBlankLineNoPaging(door);
  const std::string reason = reasonText(door.files.fileError);
  if (door.session.localSession) out.localAttr = 7;
  setOutput(door, 4, true, "Error: " + door.session.errorFileName + reason);
  printLineNoPaging(door);
  pauseSeconds(door, 4);
}

}  // namespace korva::door
