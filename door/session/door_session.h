// One door run: the caller's terminal, the values start-up reads, the
// files the run holds open, the files the caller flags, and the command
// loop. The ends of the run come up to it as values (RunEnded), from
// start-up and from the command loop; it ends the run once they have
// unwound: the shutdown (session_end.cpp), then ProgramExit with the exit
// status up to main.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "common/file_services.h"
#include "door/io/caller_terminal.h"
#include "door/io/run_end.h"
#include "door/profile/command_context.h"
#include "door/profile/database_open.h"
#include "door/profile/download_flags.h"
#include "door/profile/profile_settings.h"
#include "door/profile/transfer_log.h"
#include "door/session/session_values.h"
#include "door/session/startup.h"
#include "platform/platform.h"
#include "platform/stop_signals.h"

namespace korva::door {

class DoorSession {
 public:
  // `stopSignals`: none when only the caller's line ends the run.
  explicit DoorSession(platform::Platform& platform,
                       const platform::StopSignals* stopSignals = nullptr);
  DoorSession(const DoorSession&) = delete;
  DoorSession& operator=(const DoorSession&) = delete;

  // Start-up, then the commands. Never returns.
  [[noreturn]] void run(const DoorArguments& arguments);
  // Values as start-up would have read them, taken without reading the
  // host's files; the terminal is set up for them.
  void takeValues(const SessionValues& values);
  // The direct profile, when there is a name for it, and the command loop.
  [[noreturn]] void runCommands();
  // Runs `body` (run or runCommands) and returns the exit status its end
  // gave. A failure that nothing in the run expected (an exception other
  // than ProgramExit) ends it as a failed file ends it: the reason to the
  // caller, the caller log and standard error, then the shutdown with
  // status 1, which puts the caller's terminal and the local screen back.
  int runToEnd(const std::function<void()>& body);

  const SessionValues& values() const { return values_; }
  CallerTerminal& terminal() { return terminal_; }
  TransferLog& transferLog() { return transferLog_; }
  DownloadFlags& flags() { return flags_; }
  CommandContext& commands() { return commands_; }

  // Ends the run: the shutdown, then ProgramExit with the exit status.
  // Enter alone at the prompt, the keyboard time-out and the end of a /PPE
  // run reset a RIP caller's screen first. A run that a signal other than
  // the caller's hang-up ends exits with 128 + its number instead of
  // kExitDone.
  [[noreturn]] void end(RunEnd how, ExitStatus status = kExitDone);

 private:
  [[noreturn]] void shutdown(RunEnd how, int status);
  int endUnexpected(const std::string& why);
  bool writeStuffFile();
  void tellFlagsLost();
  void runSendCommand();
  void runFlagCommand();

  platform::Platform& platform_;
  const platform::StopSignals* stopSignals_;
  FileServices files_;
  CallerTerminal terminal_;
  SessionValues values_;
  ProfileSettings settings_;
  TransferLog transferLog_;
  DatabaseFile database_;
  DownloadFlags flags_;
  CommandContext commands_;
  bool shuttingDown_ = false;
};

}  // namespace korva::door
