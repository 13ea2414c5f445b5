// The ends of a door run and their common shutdown.
#include <string>
#include <vector>

#include "door/session/door_session.h"

namespace korva::door {

namespace {

constexpr const char* kStuffFile = "PCBSTUFF.KBD";
constexpr const char* kStuffWork = "PCBSTUFF.$$$";
constexpr const char* kFlagsLost =
    "Your flagged files could not be handed to the board: flag them there again.";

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

}  // namespace

// Hands the flagged files to the host, which types the text at its prompt
// after the door. The file is written under another name and renamed over
// PCBSTUFF.KBD, so the host never finds half a command and an old file
// stays whole until the new one is. False when it could not be written: the
// caller log and standard error say so.
bool DoorSession::writeStuffFile() {
  // The names the host's command line cannot take are only the flag
  // command's.
  const std::string stuffText = flags_.stuffText();
  if (stuffText.empty()) return true;
  const std::string name = values_.nodeRoot + kStuffFile;
  const std::string work = values_.nodeRoot + kStuffWork;
  int error = writeWholeFile(files_, work, stuffText + "\r");
  if (error == 0) {
    files_.renameFile(work, name);
    error = files_.fileError;
  }
  if (error == 0) return true;
  files_.deleteFile(work);
  terminal_.log(std::string(kStuffFile) + " not written (error " + std::to_string(error) +
                "): flags lost");
  std::string names;
  for (const std::string& flagged : flags_.names()) names += " " + flagged;
  terminal_.reportFailure(name + " could not be written (error " + std::to_string(error) +
                          "); flagged files not handed to the board:" + names);
  return false;
}

// While the caller may still be there: the files he flagged are not queued.
void DoorSession::tellFlagsLost() {
  terminal_.printBlankDirect();
  terminal_.printDirect(kErrorStyle, kFlagsLost);
}

// Hosts that never read PCBSTUFF.KBD get the flagged names from a program
// of the sysop's choosing (KORVA_FLAG_COMMAND), run with the names as its
// arguments and never through a shell, so a name cannot become a command.
void DoorSession::runFlagCommand() {
  const std::string program = platform_.system.getEnv(kFlagCommandVariable);
  if (program.empty() || flags_.empty()) return;
  if (platform_.system.runProgram(program, flags_.names()) >= 0) return;
  terminal_.log("Flag command not run: " + program.substr(program.find_last_of('/') + 1));
  terminal_.reportFailure(std::string(kFlagCommandVariable) + " " + program +
                          " could not be run; flagged files not handed to it");
}

// Files, PCBSTUFF.KBD, local screen, caller's colour, port, hooks, flag
// command, caller log, in this order; then the run unwinds to main.
// PCBSTUFF.KBD is written while the caller may still be told that it could
// not be, and the caller log stays open for what the last steps report.
void DoorSession::shutdown(int status) {
  transferLog_.close();
  database_.close();
  const bool stuffed = writeStuffFile();
  if (!stuffed) tellFlagsLost();
  terminal_.releaseScreen();
  terminal_.restoreCallerColor();
  terminal_.closeLink();
  terminal_.unhookBreakKeys();
  runFlagCommand();
  terminal_.closeCallerLog();

  const int signal = stopSignals_ != nullptr ? stopSignals_->pending() : 0;
  if (status == kExitDone && !stuffed) status = kExitFailed;
  if (status == kExitDone && signal != 0 && signal != platform::kHangUpSignal) {
    status = signalExitStatus(signal);
  }
  throw ProgramExit{status};
}

void DoorSession::end(RunEnd how, ExitStatus status) {
  if (how == RunEnd::kFinished || how == RunEnd::kKeyboardTimedOut) {
    terminal_.sendRip("\r\n!|*");
  }
  shutdown(status);
}

}  // namespace korva::door
