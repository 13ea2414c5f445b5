/*
 * Finds and reads the door's configuration file for a session. chooseConfigVariant has to come
 * before loadConfig, which reads whatever path is then in the session values; both need the drop
 * file's values filled in already.
 */
#include "door/session/config_loader.h"

#include "common/whole_file.h"
#include "door/io/run_end.h"

namespace korva::door {

void chooseConfigVariant(StartupContext& start, SessionValues& v) {
  const std::string& suffix = v.host.drop.nameSuffix;
  if (suffix.empty()) return;
  const std::string variant = suffixVariant(v.configPath, suffix);
  if (start.files.fileExists(variant)) v.configPath = variant;
}

void loadConfig(StartupContext& start, SessionValues& v) {
  std::string bytes;
  if (!readWholeFile(start.files, v.configPath, bytes)) failOnFile(start, v.configPath);
  const std::optional<DoorConfig> config =
      readDoorConfig(bytes, v.host.drop.conferenceNumber, v.utilityMode());
  if (!config) {
    const std::string message =
        "Config files MUST be upgraded with kvconf 2.2 before running this version!";
    start.terminal.clearLocalScreen();
    start.terminal.showLocal(message);
    start.terminal.reportFailure(v.configPath + ": " + message);
    start.terminal.pause(6);
    // This call must not return: `config` is empty here, and the line after the block dereferences
    // it.
    endRun(RunEnd::kFailed, kExitRefused);
  }
  v.config = *config;
}

std::string hostConfigPathIn(FileServices& files, const std::string& configPath) {
  std::string bytes;
  // The earlier fileError is put back after the read, so a failure in this early look leaves no
  // trace in the shared file services.
  const int error = files.fileError;
  const bool read = readWholeFile(files, configPath, bytes);
  files.fileError = error;
  return read ? parseConfigRecord(bytes).hostConfigPath : std::string();
}

}  // namespace korva::door
