// The command loop with menu, help, expert mode and program information.
#pragma once

#include <string>

#include "door/io/run_end.h"
#include "door/profile/command_context.h"
#include "door/profile/download_flags.h"
#include "door/profile/profile_commands.h"
#include "door/profile/profile_values.h"
#include "door/session/session_values.h"

namespace korva::door {

// "(X) Menu Selection is not available." and its two other wordings.
std::string notAvailableText(const std::string& command, Refusal refusal);

class CommandLoop {
 public:
  CommandLoop(CommandContext& door, const SessionValues& values, DownloadFlags& flags)
      : door_(door), values_(values), flags_(flags) {}

  // The direct profile first, when start-up has a name; then the menu, the
  // prompt and one command per pass. Returns how the run ended: Enter alone
  // at the prompt, or the end a command met on its way (the caller gone,
  // his time up, the keyboard timed out, a /PPE run done, a file failed).
  RunEnded run();

 private:
  // False after Enter alone.
  bool commandPass();
  void runCommand(char key);
  std::string askFor(const std::string& prompt, const Field& field);
  void showMenu();
  MacroValues displayValues() const;
  void showNotAvailable(Refusal refusal);
  void relistProfile();
  void listTransfers();
  void searchLog();
  void toggleExpertMode();
  void showProgramInformation();

  CommandContext& door_;
  const SessionValues& values_;
  DownloadFlags& flags_;
  ProfileValues profile_;  // the last profile, which L shows and F flags
  bool expertMode_ = false;
  bool skipMenuOnce_ = false;
  std::string commandInput_;
};

}  // namespace korva::door
