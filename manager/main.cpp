// kvdbm: builds the platform, runs one manager command, exits with the
// status its end gave.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/program_exit.h"
#include "manager/commands.h"
#include "manager/manager.h"
#include "manager/program_info.h"
#include "manager/startup.h"
#include "platform/link_factory.h"
#include "platform/posix_platform.h"
#include "platform/stop_signals.h"

int main(int argc, char** argv) {
  using namespace korva;
  const std::vector<std::string> words(argv + 1, argv + argc);
  if (const std::optional<std::string> info = manager::programInfo(words)) {
    std::fputs(info->c_str(), stdout);
    return kExitDone;
  }
  // From here on SIGHUP, SIGTERM and SIGINT end the run through its common
  // exit (KORVA.DBM removed, KORVA.DAT whole) instead of killing it.
  platform::PosixStopSignals stops;
  std::string tail;
  for (const std::string& word : words) {
    if (!tail.empty()) tail += ' ';
    tail += word;
  }
  // The manager has no caller; the link is never opened.
  std::unique_ptr<platform::Link> link = platform::makeLink(platform::LinkSelection{});
  platform::PosixPlatformOptions options;
  // The terminal kvdbm runs on shows its screen, under /EVENT too (nothing is
  // asked then); from cron or a timer there is none and the screen is kept in
  // memory. Its files, DRIVES.MAP with them, are in the current directory.
  options.consoleOnStandardOutput = true;
  options.filesInCurrentDirectory = true;
  platform::PosixPlatform posix(*link, options);
  platform::Platform p = posix.platform();
  manager::Manager m(p, &stops);
  int status = kExitDone;
  try {
    manager::runManager(
        m, tail, {manager::runUpdate, manager::runPurge, manager::runTop, manager::runNewDate});
  } catch (const ProgramExit& exit) {
    status = exit.status;
  }
  return status;
}
