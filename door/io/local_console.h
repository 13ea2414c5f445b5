// The node's local console: status lines, sysop keys, caller log and printer
// copy, and the session clock.
#pragma once

#include "door/door.h"

namespace korva::door {

void drawStatusLines(Door& door);
void refreshStatusClock(Door& door);
// Returns true when the key was a sysop key and has been consumed.
bool handleLocalKey(Door& door, int key);
void expireHelpLine(Door& door);
// Writes door.out.outText to the caller log and the printer.
void logLine(Door& door);
void updateClock(Door& door);
void checkSessionTime(Door& door);
void pauseSeconds(Door& door, int seconds);
void releaseTimeSlice(Door& door);
void hookBreakKeys(Door& door);
void unhookBreakKeys(Door& door);

}  // namespace korva::door
