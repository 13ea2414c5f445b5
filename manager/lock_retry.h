// Waiting for the doors to let go of KORVA.DAT.
#pragma once

#include "manager/run_end.h"

namespace korva::manager {

struct ManagerRun;

// Waits for a door to let go of KORVA.DAT: up to 10 attempts, each a 9-second
// countdown on rows 21-22 (any key gives up) and then an open. Returns the
// handle (read/write, compatibility sharing) with fileError 0, or -1 with
// fileError 86 (or the error of an open that failed for another reason); the
// run's end when a stop signal comes while it waits.
OrEnd<int> lockRetry(ManagerRun& m);

}  // namespace korva::manager
