// F: flags the file of the last profile for download. The names gather in
// stuffText, which the session end hands to the host in PCBSTUFF.KBD.
#include "door/profile/download_flags.h"

#include "door/profile/profile_commands.h"
#include "door/session/command_loop.h"

namespace korva::door {

namespace {

constexpr const char* kFlagCommand = "FLAG ";
constexpr const char* kFlagged = "Yes     ";

}  // namespace

bool isFlaggedInStuffText(const std::string& stuffText, const std::string& name) {
  // Every name in the text is followed by one blank and preceded by one, the
  // first by the blank of "FLAG ".
  if (name.empty()) return false;
  return stuffText.find(" " + name + " ", 4) != std::string::npos;
}

void flagForDownload(Door& door) {
  Session& s = door.session;
  ProfileValues& p = door.profile;
  if (p.zeroLengthFile) {
    showProfile(door);
    return;
  }
  const std::string& name = p.selectedFileName;
  if (!s.utilityMode && !name.empty()) {
    door.terminal.printBlank();
    if (isFlaggedInStuffText(s.stuffText, name) || p.alreadyFlagged) {
      door.terminal.print(kMessageStyle, name + " has already been flagged!");
    } else {
      if (s.stuffText.empty()) s.stuffText = kFlagCommand;
      s.stuffText += name + " ";
      p.flaggedText = kFlagged;
      door.terminal.print(kMessageStyle,
                          name + " will be flagged for download when the profile is completed.");
    }
  } else if (s.utilityMode) {
    s.refusedInUtilityMode = true;
    showNotAvailable(door);
  } else if (p.fileNameText.empty()) {
    door.terminal.printBlank();
    door.terminal.print(kMessageStyle, "You must (S)elect a file before (F)lagging for download.");
  }
  s.pauseBeforeMenu = true;
}

}  // namespace korva::door
