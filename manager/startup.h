// The manager's start-up: switches, KORVA.CNF, the host's main
// configuration, the update marker, the screen, the memory test and the
// choice of the one command the run carries out.
#pragma once

#include <cstdint>
#include <string>

#include "manager/manager.h"

namespace korva::manager {

// The commands a run can choose from (main passes the real ones).
struct CommandTable {
  void (*update)(Manager&);
  void (*purge)(Manager&);
  void (*top)(Manager&);
  void (*newDate)(Manager&);
  void (*plain)(Manager&);  // the commands that only read
};

// Runs the manager for the command tail; always ends in commonExit (throws
// ProgramExit).
[[noreturn]] void runManager(Manager& m, const std::string& commandTail,
                             const CommandTable& commands);

// The switches found anywhere in an upper-cased, trimmed command tail.
Switches parseSwitches(const std::string& tail);
// Reads the host values from the main configuration file's bytes (lines
// ended by CR LF or by LF).
HostValues parseHostConfig(const std::string& bytes);
// Colour for adapter classes 3, 5, 7, 9, 10 and 11, else monochrome.
Palette paletteFor(int adapterClass);

}  // namespace korva::manager
