// The listing screen of the Y and Z commands (and the heading of the
// uploader report): a heading with column titles and a rule, drawn again
// after each answered "More?" prompt, and one row per selected log line.
#pragma once

#include <string>

#include "door/door.h"
#include "door/profile/transfer_log_entry.h"

namespace korva::door {

// The heading of the listing, or of the uploader report while
// door.commands.reportActive is set (labelled by its sortChoice). After an
// answered "More?" prompt on an ANSI terminal only the rows below the heading
// are blanked. Ends with "Searching" as the progress line.
void drawListingHeading(Door& door);

// One log line as a listing row: name, transfer word, file name, date and
// time, protocol, errors and speed; in colour when the caller has colour.
void showLogRow(Door& door, const LogEntry& line);

// Clears the progress line and says that nothing was found for `what`. In
// PPE mode the session then ends after Enter; otherwise the menu waits.
void showNoMatches(Door& door, const std::string& what);

}  // namespace korva::door
