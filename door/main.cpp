// korva: the door. Builds the platform around the caller's link and runs
// one session; every end of the run unwinds to here with its exit status.
#include <string>

#include "common/program_exit.h"
#include "common/standard_output.h"
#include "door/session/command_line.h"
#include "door/session/door_session.h"
#include "door/session/program_help.h"
#include "platform/link_factory.h"
#include "platform/posix_platform.h"
#include "platform/stop_signals.h"

int main(int argc, char** argv) {
  using namespace korva;
  // Before anything else: from the first moment on a signal ends the run
  // through its shutdown, and a caller's Ctrl-C before his line is raw
  // reaches nothing.
  platform::PosixStopSignals stops(platform::PosixStopSignals::BreakKeys::kReachNothing);
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--help" || word == "--version") {
      const std::string text = word == "--help"
                                   ? door::helpText(platform::findProgramDirectory("KORVA.CNF"))
                                   : door::versionText();
      if (printToStandardOutput(text)) return kExitDone;
      platform::PosixSystem().reportFailure(
          "korva: the text could not be written to standard output");
      return kExitFailed;
    }
    // No path or switch of the door starts with "-": "-h" is a Linux habit,
    // not a configuration file to look for.
    if (word.size() > 1 && word[0] == '-') {
      platform::PosixSystem().reportFailure("korva: unknown option " + word +
                                            ": korva --help shows the command line");
      return kExitUsage;
    }
    tail += (i > 1 ? " " : "") + word;
  }

  // The door's own words and switches once; the link takes its switches
  // from the same tail. A door started with no words at all is icy_board's
  // start, on standard I/O (or the usage, which opens no link).
  door::DoorArguments arguments{door::parseCommandLine(tail),
                                platform::PosixSystem().getEnv("PCB")};
  const platform::LinkSelection selection =
      platform::selectLink(arguments.commandLine.empty ? "/STDIO" : tail, arguments.pcbValue);
  arguments.linkNamed = selection.transport != platform::LinkSelection::Transport::kComPort;
  arguments.telnet = selection.telnet;
  auto link = platform::makeLink(selection);
  // The terminal the door was started on is the local screen until the
  // host's files say the caller is on standard I/O.
  platform::PosixPlatformOptions options;
  options.programDirectory = platform::findProgramDirectory(arguments.commandLine.configPath);
  options.consoleOnStandardOutput = true;
  if (selection.transport == platform::LinkSelection::Transport::kSocket) {
    options.callerSocket = selection.socketDescriptor;
  }
  platform::PosixPlatform posix(*link, options);
  platform::Platform p = posix.platform();

  door::DoorSession session(p, &stops);
  const int status = session.runToEnd([&] { session.run(arguments); });
  p.display.restore();
  return status;
}
