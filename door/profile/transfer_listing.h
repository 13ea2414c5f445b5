// The listing screen of the Y and Z commands (and of the uploader report):
// a heading with column titles and a rule, drawn again after each answered
// "More?" prompt, and one row per selected log line or report record.
#pragma once

#include <cstdint>
#include <string>

#include "door/profile/command_context.h"
#include "door/profile/transfer_log_entry.h"
#include "door/profile/transfer_log_scanner.h"

namespace korva::door {

// Which heading a listing screen has.
enum class ListingForm {
  kTransfers,        // the log's lines: the Y and Z commands
  kUploadsUnsorted,  // the uploader report, in database order
  kUploadsByName,    // sorted by file name ("F")
  kUploadsByDate,    // sorted by upload date ("D")
};

// The heading. After an answered "More?" prompt on an ANSI terminal only the
// rows below the heading are blanked. Ends with "Searching" as the progress
// line.
void drawListingHeading(CallerTerminal& terminal, ListingForm form);

// One log line as a listing row: name, transfer word, file name, date and
// time, protocol, errors and speed; in colour when the caller has colour. A
// file name longer than its column goes on below the row
// (door/profile/name_column.h), on the same page. False when the caller
// stopped the listing at a "More?" that came before the row.
bool showLogRow(CallerTerminal& terminal, ListingForm form, const LogEntry& line);

// Before a row of `lines` lines: a "More?" that would come inside it comes
// before it (the heading is drawn again after it as after any). False when
// the caller stopped the listing there; the row is then not shown.
bool roomForRow(CallerTerminal& terminal, ListingForm form, size_t lines);

// A row just shown: the progress dots start anew, and the heading comes
// again after an answered "More?". False when the caller stopped the
// listing there.
bool rowShown(CallerTerminal& terminal, ListingForm form);

struct ListingSummary {
  bool failed = false;   // the log could not be read (the caller has been told)
  bool stopped = false;  // the caller stopped the listing at a "More?" prompt
  int64_t rows = 0;      // the rows shown
};

// The listing screen of the query's log lines: paging on, the heading, then
// a row per selected line.
ListingSummary listLogLines(CommandContext& door, const LogQuery& query);

// Clears the progress line and says that nothing was found for `what`. In
// PPE mode the session then ends after Enter; otherwise the menu waits.
void showNoMatches(CommandContext& door, const std::string& what);

}  // namespace korva::door
