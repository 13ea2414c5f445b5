#include "door/session/config_loader.h"

#include "common/whole_file.h"
#include "door/session/config_values.h"
#include "door/session/session_end.h"

namespace korva::door {

void loadConfig(Door& door) {
  Session& s = door.session;
  if (!s.nameSuffix.empty()) {
    const std::string variant = suffixVariant(s.configPath, s.nameSuffix);
    if (door.files.fileExists(variant) != 0) s.configPath = variant;
  }

  std::string bytes;
  if (!readWholeFile(door.files, s.configPath, bytes)) {
    door.terminal.reportFileError(s.configPath, door.files.fileError);
    abortSession(door, kExitFailed);
  }
  if (!takeConfigValues(s, bytes)) {
    const std::string message =
        "Config files MUST be upgraded with kvconf 2.2 before running this version!";
    door.terminal.clearLocalScreen();
    door.terminal.showLocal(message);
    door.terminal.reportFailure(s.configPath + ": " + message);
    door.terminal.pause(6);
    abortSession(door, kExitRefused);
  }
}

}  // namespace korva::door
