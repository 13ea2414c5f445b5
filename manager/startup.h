// The manager's start-up: KORVA.CNF, the host's main configuration, the run
// lock, the update marker, the screen, the memory test and the choice of the
// one command the run carries out, as the run's switches ask.
#pragma once

#include <functional>

namespace korva::manager {

struct Manager;

// The commands a run can choose from (main passes the real ones).
struct CommandTable {
  void (*update)(Manager&);
  void (*purge)(Manager&);
  void (*top)(Manager&);
  void (*newDate)(Manager&);
  std::function<void(Manager&)> plain;  // the commands that only read (to their output)
};

// Runs the manager for the switches of m; always ends in commonExit (throws
// ProgramExit).
[[noreturn]] void runManager(Manager& m, const CommandTable& commands);

}  // namespace korva::manager
