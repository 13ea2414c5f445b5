// T: the top-downloads list that the database manager writes as TOPDL.
#include "door/profile/macro_values.h"
#include "door/profile/profile_commands.h"
#include "door/session/command_loop.h"

namespace korva::door {

void showTopDownloads(Door& door) {
  Session& s = door.session;
  const std::string list = s.programDir + "TOPDL";
  if (door.files.fileExists(list) == 0) {
    s.refusedOnThisSystem = true;
    showNotAvailable(door);
    return;
  }
  s.pauseBeforeMenu = true;
  door.terminal.showTextFile(
      list, macroValues(door.profile, s.conferenceNumberText, s.utilityMode));
}

}  // namespace korva::door
