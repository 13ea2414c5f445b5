// The progress indicator of the long scans: one to four dots that grow and
// shrink again, one step per chunk read, and no more than one step per 50 ms:
// chunks come far faster than anyone can watch, and every step costs the
// caller's link a few bytes.
#pragma once

#include "door/door.h"

namespace korva::door {

// Adds a dot, or takes one back once four are shown. Ends the run through
// abortSession when the carrier is lost while a dot is taken back.
void stepProgressDots(Door& door);
// A line was shown: the next step starts a new row of dots at once.
inline void resetProgressDots(Door& door) {
  door.commands.dotCount = 0;
  door.commands.eraseCount = 0;
  door.commands.lastDotMs = kNoDotYet;
}

}  // namespace korva::door
