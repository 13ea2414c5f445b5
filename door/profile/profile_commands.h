// The commands of the command loop that do the door's real work. Each
// returns to the loop when it is done, or ends the run through the
// session's ends (the end of a /PPE run, a file the run cannot do without).
// What the caller is to read before the next menu, a command holds on the
// terminal (CallerTerminal::holdForReading).
#pragma once

#include <string>

#include "door/io/macro_expansion.h"
#include "door/profile/command_context.h"
#include "door/profile/download_flags.h"
#include "door/profile/profile_values.h"
#include "door/profile/transfer_listing.h"
#include "door/profile/transfer_log_entry.h"

namespace korva::door {

// Why a command is not given; the command loop tells the caller.
enum class Refusal {
  kNone,
  kNotAvailable,     // not for this caller
  kNotOnThisSystem,  // the board lacks what it needs
  kNotInUtilityMode,
};

// S, and the direct start with a name already given (empty: ask for one).
void selectFile(CommandContext& door, ProfileValues& profile, const std::string& givenName);
// L and the profile's own display: the last profile's template again.
void showProfile(CommandContext& door, const ProfileValues& profile);
// Y: the caller's own transfers of `kind` (all, downloads or uploads).
ListingSummary listOwnTransfers(CommandContext& door, RequestKind kind,
                                const std::string& callerName);
// Z: every log line that holds the text, with their count. When the log
// could not be read (the caller has been told) the Z command ends at the
// loop.
ListingSummary zippySearch(CommandContext& door, const std::string& text);
// U.
Refusal uploaderReport(CommandContext& door);
// T, shown with the display values of the last profile.
Refusal showTopDownloads(CommandContext& door, const MacroValues& values);
// F: the last profile's file flagged for download.
Refusal flagForDownload(CommandContext& door, ProfileValues& profile, DownloadFlags& flags);

}  // namespace korva::door
