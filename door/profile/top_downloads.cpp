// T: the top-downloads list that the database manager writes as TOPDL.
#include "door/profile/profile_commands.h"

namespace korva::door {

Refusal showTopDownloads(CommandContext& door, const MacroValues& values) {
  const std::string list = door.settings.programDir + "TOPDL";
  if (!door.files.fileExists(list)) return Refusal::kNotOnThisSystem;
  door.terminal.holdForReading();
  door.terminal.showTextFile(list, values);
  return Refusal::kNone;
}

}  // namespace korva::door
