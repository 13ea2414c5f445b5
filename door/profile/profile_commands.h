// The commands of the command loop that do the door's real work. Each ends by
// returning to the command loop, or ends the run through the session end.
#pragma once

#include <string>

#include "door/door.h"

namespace korva::door {

// S, and the direct start with a name already given (empty = ask for one).
void selectFile(Door& door, const std::string& givenName);
// L: shows the profile of door.profile.fileNameText again.
void showProfile(Door& door);
// Y: the caller's own transfers of door.session.requestKind (3, 4 or 5).
void listOwnTransfers(Door& door, const std::string& callerName);
// Z: every log line that holds the text. False when the log could not be
// read (the caller has been told): the Z command then ends at the loop.
bool zippySearch(Door& door, const std::string& text);
// U.
void uploaderReport(Door& door);
// T.
void showTopDownloads(Door& door);
// F.
void flagForDownload(Door& door);

}  // namespace korva::door
