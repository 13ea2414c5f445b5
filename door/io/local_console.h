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
// Waits unless nobody is there to read what the pause is for.
void pauseSeconds(Door& door, int seconds);
// No local screen and no caller: a cron job or a host's script is waiting
// instead, and a pause would only hold it up.
bool nobodyWatching(Door& door);
void releaseTimeSlice(Door& door);
// While hooked, Ctrl-C from the local keyboard is dropped before anything
// sees it, so the sysop cannot stop the door. (The terminal itself is raw:
// Ctrl-C raises no signal.)
void hookBreakKeys(Door& door);
void unhookBreakKeys(Door& door);
// The next local key (0 when none), as the door's input loops read it.
int readLocalKey(Door& door);

// After updateClock: when the clock reads less than the session's start,
// midnight has passed; the session's end moves back a day so the caller
// keeps the time left. Returns true when it did. Happens at most once.
bool rollOverMidnight(Door& door);

}  // namespace korva::door
