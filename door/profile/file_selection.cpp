// The S command and the direct start: gets the name of a profile request,
// refuses what may not be profiled, and hands the rest to the profile.
#include <string>
#include <utility>

#include "common/host_own_names.h"
#include "common/safe_text.h"
#include "common/text_ops.h"
#include "common/transfer_database.h"
#include "door/io/run_end.h"
#include "door/profile/database_open.h"
#include "door/profile/disk_checks.h"
#include "door/profile/error_message.h"
#include "door/profile/file_name_rules.h"
#include "door/profile/profile_commands.h"
#include "door/profile/transfer_profile.h"

namespace korva::door {
namespace {

// Opens KORVA.DAT when the database is used. False when the manager is
// updating it (its marker stands while it works, or it holds the file): the
// caller comes back later.
bool openDatabase(CommandContext& door) {
  const ProfileSettings& s = door.settings;
  if (!s.modes.usesDatabase()) return true;
  if (door.database.beingUpdated(door)) {
    tellDatabaseBusy(door);
    return false;
  }
  return door.database.open(door);
}

// As long as a Linux file name may be.
constexpr int kLongestFileName = 255;
// The field of today's 8.3 names, which an answer may grow past.
constexpr int kFileNameFieldWidth = 12;

// Asks for a name, as typed (the disk's name in that case is found first);
// empty when the caller pressed Enter alone.
std::string askFileName(CommandContext& door) {
  const std::string& prompt = door.settings.config.fileNamePrompt;
  door.terminal.printBlank();
  door.terminal.print(kPromptStyle, prompt, LineEnd::kStay);
  Field field{kLongestFileName, "", true};
  field.keepCase = true;
  field.boxWidth = kFileNameFieldWidth;
  field.column = static_cast<int>(prompt.size()) + 1;
  return door.terminal.ask(field);
}

// Refusals of the name itself, which show it in capitals as every answer
// was shown; each is written to the caller log as shown. In icy_board's
// areas a name starting with "." is the host's (its file base), never a
// caller's file.
bool nameAccepted(CommandContext& door, const std::string& name) {
  std::string refusal;
  bool blankLineFirst = true;
  if (!validateFileName(name) || (door.settings.icyAreas && isHostOwnName(name))) {
    refusal = "(" + printableText(upperCase(name)) + ") is an invalid filename!";
    blankLineFirst = !door.settings.ppeMode;
  } else if (isBlockedName(door.settings.blockedNames, name)) {
    refusal = "Transfer Profile is not permitted on (" + upperCase(name) + ")";
  } else {
    return true;
  }
  showAndLogErrorMessage(door.terminal, refusal, blankLineFirst);
  return false;
}

}  // namespace

void selectFile(CommandContext& door, ProfileValues& profile, const std::string& givenName) {
  const ProfileSettings& s = door.settings;
  bool direct = !givenName.empty();
  std::string name = givenName;
  // Every refusal comes back here, and asks again: a direct name is used
  // once. The database is tried before the prompt, so a caller is told it
  // is being updated before typing a name, and opened again for the lookup
  // once the name, the password and the disk checks have passed.
  while (true) {
    if (!openDatabase(door)) return;
    door.database.close();
    if (!direct) {
      name = askFileName(door);
      if (name.empty()) {
        if (s.ppeMode) endRun(RunEnd::kFinished);
        return;
      }
    }
    direct = false;
    name = withDefaultExtension(name, s.defaultExtension);
    if (!nameAccepted(door, name)) continue;
    if (!s.ppeMode) {
      door.terminal.print(kMessageStyle, "Checking transfer profile request.  Please wait, " +
                                             s.firstName + " ...");
    }
    // Each request is found anew: the profile shown last stays whole (L
    // shows it, F flags it) until another is shown, and gives the run's
    // first date on.
    ProfileValues request;
    request.sessionFirstDateText = profile.sessionFirstDateText;
    if (!s.utilityMode) {
      if (!checkFileOnDisk(door, request, name)) continue;
      name = request.foundName;
    }
    if (!openDatabase(door)) return;
    const ProfileEnd end = runProfile(door, request, name);
    if (end == ProfileEnd::kShown) profile = std::move(request);
    if (end != ProfileEnd::kPromptAgain) return;
  }
}

}  // namespace korva::door
