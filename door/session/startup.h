// Door start-up: command line, environment, run mode, host files,
// configuration, BLOCK.DAT, screen, link, transfer log and display files.
#pragma once

#include <string>

#include "door/profile/transfer_log.h"
#include "door/session/command_line.h"
#include "door/session/session_values.h"
#include "door/session/startup_context.h"

namespace korva::door {

// The program's arguments as main read them, once.
struct DoorArguments {
  CommandLine commandLine;
  std::string pcbValue;  // the PCB variable
  // The sysop named the caller's link (/STDIO or /SOCKET:n, on the command
  // line or in PCB): the caller is remote on it, whatever the drop file's
  // connect speed says. A door started with no words at all is on
  // standard I/O too.
  bool linkNamed = false;
  // /TELNET: the link is a raw telnet connection.
  bool telnet = false;
};

// Runs the whole start-up into `values`; the terminal is set up for the
// caller as start-up learns of him, and `transferLog` is opened when the
// configuration uses it. A command line that asks for nothing ends the run
// with the usage; a file start-up cannot do without ends it as failed.
void startSession(StartupContext& start, const DoorArguments& arguments, SessionValues& values,
                  TransferLog& transferLog);

}  // namespace korva::door
