// The door's failures as whoever started it sees them: besides the message
// on the screens, one plain line on standard error (none when standard error
// is the caller's link), so a host or a cron job can tell what went wrong.
#pragma once

#include <string>

#include "door/door.h"

namespace korva::door {

inline void reportFailureLine(Door& door, const std::string& line) {
  door.platform.system.reportFailure("korva: " + line);
}

}  // namespace korva::door
