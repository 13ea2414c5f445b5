// The one control-flow exception: the program's non-returning ends run their
// shutdown, then throw this to unwind to main, which returns 0.
#pragma once

namespace korva {

struct ProgramExit {};

}  // namespace korva
