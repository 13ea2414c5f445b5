// The ends of a door run and their common shutdown.
#include <string>
#include <vector>

#include "common/unexpected_failure.h"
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

// Hosts that never read PCBSTUFF.KBD (icy_board, Synchronet) can have the
// flagged files sent to the caller at once, by a program of the sysop's
// choosing (KORVA_SEND_COMMAND, sz for ZMODEM) run with the files' paths
// as its arguments and the caller's link as its standard input and output,
// while the caller is still there. Only a link that passes the program's
// bytes as they are can carry it: not a local session, not /TELNET.
void DoorSession::runSendCommand() {
  const std::string program = platform_.system.getEnv(kSendCommandVariable);
  if (program.empty() || flags_.empty() || values_.localSession) return;
  platform::Link& link = platform_.link;
  const std::string name = program.substr(program.find_last_of('/') + 1);
  if (link.carriesTelnet() || link.outputDescriptor() < 0 || link.carrierLost()) {
    terminal_.log("Send command not run on this link: " + name);
    return;
  }
  std::vector<std::string> paths;
  for (const std::string& path : flags_.paths()) paths.push_back(files_.files().nativePath(path));
  terminal_.printBlankDirect();
  terminal_.printDirect(kMessageStyle, "Sending your flagged files now...");
  const int status =
      platform_.system.runProgram(program, paths, {link.pollDescriptor(), link.outputDescriptor()});
  if (status == 0) {
    terminal_.log("Flagged files sent: " + std::to_string(paths.size()));
  } else if (status < 0) {
    terminal_.log("Send command not run: " + name);
    terminal_.reportFailure(std::string(kSendCommandVariable) + " " + program +
                            " could not be run; flagged files not sent");
  } else {
    terminal_.log("Send command ended with status " + std::to_string(status) + ": " + name);
  }
}

// Hosts that never read PCBSTUFF.KBD get the flagged names from a program
// of the sysop's choosing (KORVA_FLAG_COMMAND), run with the names as its
// arguments and never through a shell, so a name cannot become a command.
void DoorSession::runFlagCommand() {
  const std::string program = platform_.system.getEnv(kFlagCommandVariable);
  if (program.empty() || flags_.empty()) return;
  if (platform_.system.runProgram(program, flags_.names(), {}) >= 0) return;
  terminal_.log("Flag command not run: " + program.substr(program.find_last_of('/') + 1));
  terminal_.reportFailure(std::string(kFlagCommandVariable) + " " + program +
                          " could not be run; flagged files not handed to it");
}

// Files, PCBSTUFF.KBD, local screen, caller's colour, send command, port,
// hooks, flag command, caller log, in this order; then the run unwinds to
// main. PCBSTUFF.KBD is written while the caller may still be told that it
// could not be, the send command runs only for a caller who left the door
// himself, and the caller log stays open for what the last steps report.
void DoorSession::shutdown(RunEnd how, int status) {
  shuttingDown_ = true;
  transferLog_.close();
  database_.close();
  const bool stuffed = writeStuffFile();
  if (!stuffed) tellFlagsLost();
  terminal_.releaseScreen();
  terminal_.restoreCallerColor();
  if (how == RunEnd::kFinished) runSendCommand();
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

int DoorSession::runToEnd(const std::function<void()>& body) {
  std::string why;
  try {
    body();
    return kExitDone;
  } catch (const ProgramExit& exit) {
    return exit.status;
  } catch (...) {
    why = unexpectedFailureText(std::current_exception());
  }
  return endUnexpected(why);
}

// The caller is told as a file error tells him, and the session ends with
// its shutdown. When the shutdown itself failed, or the telling does, what
// is left of it puts the terminals back.
int DoorSession::endUnexpected(const std::string& why) {
  // A step that meets an end of the run (the caller's line lost as he is
  // told) ends it so instead.
  auto attempt = [](auto step) {
    try {
      step();
    } catch (const RunEnded&) {
      throw;
    } catch (...) {
    }
  };
  const bool told = !shuttingDown_;
  if (told) {
    try {
      attempt([&] {
        terminal_.printBlankDirect();
        terminal_.printDirect(kErrorStyle, why);
      });
      attempt([&] { terminal_.log(why); });
      attempt([&] { terminal_.reportFailure(why); });
      end(RunEnd::kFailed, kExitFailed);
    } catch (const RunEnded& ended) {
      try {
        end(ended.how, ended.status);
      } catch (const ProgramExit& exit) {
        return exit.status;
      } catch (...) {
      }
    } catch (const ProgramExit& exit) {
      return exit.status;
    } catch (...) {
    }
  }
  auto quietly = [](auto step) {
    try {
      step();
    } catch (...) {
    }
  };
  if (!told) quietly([&] { terminal_.reportFailure(why); });
  quietly([&] { terminal_.releaseScreen(); });
  quietly([&] { terminal_.closeLink(); });
  quietly([&] { terminal_.closeCallerLog(); });
  quietly([&] { platform_.display.restore(); });
  return kExitFailed;
}

void DoorSession::end(RunEnd how, ExitStatus status) {
  if (how == RunEnd::kFinished || how == RunEnd::kKeyboardTimedOut) {
    terminal_.sendRip("\r\n!|*");
  }
  shutdown(how, status);
}

}  // namespace korva::door
