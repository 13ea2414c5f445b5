// The progress indicator of the long scans: one to four dots that grow and
// shrink again, one step per chunk read.
#pragma once

#include "door/door.h"

namespace korva::door {

// Adds a dot, or takes one back once four are shown. Ends the run through
// abortSession when the carrier is lost while a dot is taken back.
void stepProgressDots(Door& door);
// A line was shown: the next step starts a new row of dots.
inline void resetProgressDots(Door& door) {
  door.commands.dotCount = 0;
  door.commands.eraseCount = 0;
}

}  // namespace korva::door
