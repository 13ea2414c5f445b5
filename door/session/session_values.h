// What start-up read and decided: the command line and the environment, the
// host's session files, KORVA.CNF and BLOCK.DAT. Start-up fills it, each
// value once; from then on it is fixed for the run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "door/io/caller_setup.h"
#include "door/profile/profile_settings.h"
#include "door/session/command_line.h"
#include "door/session/config_values.h"
#include "door/session/display_files.h"
#include "door/session/host_session.h"
#include "door/session/serial_parameters.h"

namespace korva::door {

struct SessionValues {
  // The command line and the environment.
  CommandLine commandLine;
  std::string configPath;      // as read: the program directory's for a bare name, or its variant
  std::string nodeRoot;        // empty or ending in a separator
  std::string programDir;      // ending in a separator
  std::string pcbdatPath;      // PCBDAT: the host configuration's other place
  std::string pcbValue;        // PCB: the serial switches
  std::string directFileName;  // the file to profile at once, or ""

  // The host's files; in utility mode none are read.
  HostSession host;
  // KORVA.CNF and BLOCK.DAT.
  DoorConfig config;
  std::string defaultExtension;
  std::vector<std::string> blockedNames;
  DisplayFiles displayFiles;

  // What start-up decided from them.
  bool localSession = true;
  bool colorGraphics = false;
  bool ansiCapable = true;
  int32_t minutesLeft = 0;
  bool noTimeLimit = false;  // the host sets the caller no limit
  int32_t securityLevel = 0;
  bool zippyAllowed = false;
  int32_t keyboardTimeoutMinutes = 0;
  uint8_t statusHighlight = 0x07;
  std::optional<SerialParameters> serial;  // once the caller's line is chosen
  bool linkOpen = false;
  InputColor input;
  int dropFileLock = -1;  // held to the end of the process

  bool utilityMode() const { return commandLine.utilityMode; }
  bool ppeMode() const { return commandLine.ppeMode; }
};

// What the caller's terminal takes of them.
CallerSetup callerSetupOf(const SessionValues& values);
// What the profile commands take of them.
ProfileSettings profileSettingsOf(const SessionValues& values);

}  // namespace korva::door
