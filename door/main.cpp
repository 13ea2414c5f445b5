// korva: the door. Builds the platform around the caller's link and runs
// one session; every end of the run unwinds to here with its exit status.
#include <string>

#include "common/program_exit.h"
#include "door/door.h"
#include "door/session/command_line.h"
#include "door/session/startup.h"
#include "platform/link_factory.h"
#include "platform/posix_platform.h"

int main(int argc, char** argv) {
  using namespace korva;
  std::string tail;
  for (int i = 1; i < argc; ++i) tail += (i > 1 ? " " : "") + std::string(argv[i]);

  const std::string pcb = platform::PosixSystem().getEnv("PCB");
  const platform::LinkSelection selection = platform::selectLink(tail, pcb);
  auto link = platform::makeLink(selection);
  // Outside utility mode a COM port of 0 in PCBOARD.SYS puts the caller on
  // standard I/O too, so the controlling terminal is only the sysop's console
  // when the caller is on a socket or the session is the sysop's own.
  platform::PosixPlatformOptions options;
  options.stdioIsCallerLink = selection.transport != platform::LinkSelection::Transport::kSocket &&
                              !door::parseCommandLine(tail).utilityMode;
  platform::PosixPlatform posix(*link, options);
  platform::Platform p = posix.platform();

  door::Door door(p);
  int status = kExitDone;
  try {
    door::runDoor(door, tail);
  } catch (const ProgramExit& exit) {
    status = exit.status;
  }
  p.display.restore();
  return status;
}
