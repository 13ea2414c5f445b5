// The session clock: seconds since midnight, minutes left, the midnight
// rollover and the end of the caller's time; and the door's waits.
#include "common/dates.h"
#include "common/text_ops.h"
#include "common/waits.h"
#include "door/io/local_console.h"
#include "door/session/session_end.h"

namespace korva::door {

namespace {

constexpr int32_t kSecondsPerDay = 86400;
// Longest idle wait of a poll loop: the clock checks (time-out, end of time,
// status clock, help line) run at least this often.
constexpr int kIdleWaitMs = 1000;

}  // namespace

void updateClock(Door& door) {
  ConsoleState& console = door.console;
  console.nowSeconds = secondsOfDay(door.platform.clock.now());
  console.minutesLeftText =
      intToText((door.session.sessionEndSeconds - console.nowSeconds) / 60 + 1);
}

bool rollOverMidnight(Door& door) {
  ConsoleState& console = door.console;
  if (console.nowSeconds >= console.sessionStartSeconds) return false;
  console.sessionStartSeconds = 0;
  door.session.sessionEndSeconds -= kSecondsPerDay;
  updateClock(door);
  return true;
}

void checkSessionTime(Door& door) {
  updateClock(door);
  rollOverMidnight(door);
  if (door.console.nowSeconds > door.session.sessionEndSeconds && !door.session.utilityMode) {
    abortSession(door);
  }
}

bool nobodyWatching(Door& door) {
  const bool callerThere = !door.session.localSession && door.session.linkOpen;
  return !door.platform.display.attached() && !callerThere;
}

void pauseSeconds(Door& door, int seconds) {
  if (nobodyWatching(door)) return;
  korva::pauseSeconds(door.platform, seconds);
}

void releaseTimeSlice(Door& door) {
  // A carrier loss found while reading is news for the loop's next check at
  // once: the link that lost it wakes no wait any more.
  if (!door.session.localSession && door.platform.link.carrierLost()) return;
  korva::releaseTimeSlice(door.platform, kIdleWaitMs);
}

}  // namespace korva::door
