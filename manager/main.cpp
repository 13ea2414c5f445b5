// kvdbm: reads the command line once, builds the platform, runs one manager
// command, exits with the status its end gave.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "common/program_exit.h"
#include "common/standard_output.h"
#include "manager/commands.h"
#include "manager/common_exit.h"
#include "manager/manager_run.h"
#include "manager/plain_commands.h"
#include "manager/program_info.h"
#include "manager/startup.h"
#include "manager/switches.h"
#include "platform/link_factory.h"
#include "platform/posix_platform.h"
#include "platform/stop_signals.h"
#include "platform/stoppable_output.h"

int main(int argc, char** argv) {
  using namespace korva;
  const manager::Switches switches =
      manager::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  // Its files are in the board's directory, where it works from here on:
  // the names of KORVA.CNF and of the host's files are taken from there.
  platform::ProgramDirectory board = platform::findProgramDirectory("", switches.directory);
  if (switches.info != manager::InfoRequest::kNone) {
    if (printToStandardOutput(manager::programInfoText(switches.info, board))) return kExitDone;
    platform::PosixSystem().reportFailure(
        "kvdbm: the text could not be written to standard output");
    return kExitFailed;
  }
  // From here on SIGHUP, SIGTERM and SIGINT end the run through its common
  // exit (KORVA.DBM removed, KORVA.DAT whole) instead of killing it.
  platform::PosixStopSignals stops;
  if (const std::string why = platform::enterDirectory(board); !why.empty()) {
    platform::PosixSystem().reportFailure("kvdbm: " + why);
    return kExitFailed;
  }
  // The manager has no caller; the link is never opened.
  std::unique_ptr<platform::Link> link = platform::makeLink(platform::LinkSelection{});
  platform::PosixPlatformOptions options;
  // The terminal kvdbm runs on shows its screen, under /EVENT too (nothing is
  // asked then); from cron or a timer there is none and the screen is kept in
  // memory.
  options.consoleOnStandardOutput = true;
  options.programDirectory = board;
  // The commands that only read print to standard output and draw nothing.
  if (switches.plain.command != manager::PlainCommand::kNone) options.consolePath = "none";
  platform::PosixPlatform posix(*link, options);
  platform::Platform p = posix.platform();
  manager::ManagerRun m(p, &stops, switches);
  // What the reading commands print: a stop signal ends a write that waits
  // for a reader that does not read.
  platform::StoppableOutput output(&stops);
  std::ostream printed(&output);
  return manager::runToEnd(m, [&] {
    return manager::runManager(
        m, {manager::runUpdate, manager::runPurge, manager::runTop, manager::runNewDate,
            [&](manager::ManagerRun& mm) { return manager::runPlainCommand(mm, printed); }});
  });
}
