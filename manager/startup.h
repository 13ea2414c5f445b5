// The manager's start-up: KORVA.CNF, the host's main configuration, the run
// lock, the update marker, the screen, the memory test and the choice of the
// one command the run carries out, as the run's switches ask.
#pragma once

#include <functional>

#include "manager/run_end.h"

namespace korva::manager {

struct ManagerRun;

// The commands a run can choose from (main passes the real ones).
struct CommandTable {
  RunEnd (*update)(ManagerRun&);
  RunEnd (*purge)(ManagerRun&);
  RunEnd (*top)(ManagerRun&);
  RunEnd (*newDate)(ManagerRun&);
  std::function<RunEnd(ManagerRun&)> plain;  // the commands that only read (to their output)
};

// Runs the manager for the switches of m; returns the end of the command it
// ran (or of the start-up, when that ended the run).
RunEnd runManager(ManagerRun& m, const CommandTable& commands);

}  // namespace korva::manager
