// kvdbm: builds the platform, runs one manager command, exits with the
// status its end gave.
#include <iostream>
#include <memory>
#include <string>

#include "common/program_exit.h"
#include "common/text_ops.h"
#include "manager/commands.h"
#include "manager/manager.h"
#include "manager/startup.h"
#include "platform/link_factory.h"
#include "platform/posix_platform.h"

int main(int argc, char** argv) {
  using namespace korva;
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  // The manager has no caller; the link is never opened.
  std::unique_ptr<platform::Link> link = platform::makeLink(platform::LinkSelection{});
  platform::PosixPlatformOptions options;
  // Under /EVENT the manager runs from a scheduler: no terminal, no answers.
  if (upperCase(tail).find("/EVENT") != std::string::npos) options.consolePath = "none";
  // The commands that only read print to standard output and draw nothing.
  if (manager::parseSwitches(trim(upperCase(tail))).plain.command != manager::PlainCommand::kNone)
    options.consolePath = "none";
  platform::PosixPlatform posix(*link, options);
  platform::Platform p = posix.platform();
  manager::Manager m(p);
  int status = kExitDone;
  try {
    manager::runManager(m, tail,
                        {manager::runUpdate, manager::runPurge, manager::runTop,
                         manager::runNewDate,
                         [](manager::Manager& mm) { manager::runPlainCommand(mm, std::cout); }});
  } catch (const ProgramExit& exit) {
    status = exit.status;
  }
  return status;
}
