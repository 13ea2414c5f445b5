// The S command and the direct start: gets the name of a profile request,
// refuses what may not be profiled, and hands the rest to the profile.
#include <string>

#include "common/text_ops.h"
#include "common/transfer_database.h"
#include "door/profile/database_open.h"
#include "door/profile/disk_checks.h"
#include "door/profile/error_message.h"
#include "door/profile/file_name_rules.h"
#include "door/profile/profile_commands.h"
#include "door/profile/profile_facts.h"
#include "door/profile/transfer_profile.h"
#include "door/session/session_end.h"

namespace korva::door {
namespace {

// Opens KORVA.DAT when the database is used. False when the manager is
// updating it (its marker exists, or it holds the file): the caller comes
// back later. The file is opened for one read and closed before the door
// waits for the caller again, so a caller sitting at a prompt never holds up
// the manager.
bool openDatabase(Door& door) {
  Session& s = door.session;
  if (!s.usesDatabase) return true;
  if (door.files.fileExists(s.programDir + kUpdateMarker) != 0) {
    tellDatabaseBusy(door);
    return false;
  }
  s.databaseHandle = openDatabaseFile(door);
  return s.databaseHandle >= 0;
}

// Asks for a name; empty when the caller pressed Enter alone.
std::string askFileName(Door& door) {
  door.terminal.printBlank();
  door.terminal.print(kPromptStyle, door.session.config.fileNamePrompt, LineEnd::kStay);
  return door.terminal.ask(Field{12, "", true});
}

// Refusals of the name itself; each is written to the caller log as shown.
bool nameAccepted(Door& door) {
  const std::string& name = door.profile.selectedFile;
  std::string refusal;
  bool blankLineFirst = true;
  if (!validateFileName(name)) {
    refusal = "(" + name + ") is an invalid filename!";
    blankLineFirst = !door.session.ppeMode;
  } else if (isBlockedName(door.session.blockedNames, name)) {
    refusal = "Transfer Profile is not permitted on (" + name + ")";
  } else {
    return true;
  }
  showAndLogErrorMessage(door, refusal, blankLineFirst);
  return false;
}

}  // namespace

void selectFile(Door& door, const std::string& givenName) {
  Session& s = door.session;
  ProfileValues& p = door.profile;
  bool direct = !givenName.empty();
  if (direct) p.selectedFile = upperCase(givenName);
  // Every refusal comes back here, and asks again: a direct name is used
  // once. The database is tried before the prompt, so a caller is told it
  // is being updated before typing a name, and opened again for the lookup
  // once the name, the password and the disk checks have passed.
  while (true) {
    if (!openDatabase(door)) return;
    closeDatabase(door);
    if (!direct) {
      std::string answer = askFileName(door);
      if (answer.empty()) {
        if (s.ppeMode) endSession(door);
        return;
      }
      p.selectedFile = answer;
    }
    direct = false;
    s.directProfile = false;
    p.selectedFile = withDefaultExtension(p.selectedFile, s.defaultExtension);
    if (!nameAccepted(door)) continue;
    if (!s.ppeMode) {
      door.terminal.print(kMessageStyle,
                          "Checking transfer profile request.  Please wait, " + s.firstName +
                              " ...");
    }
    if (!s.utilityMode && !checkFileOnDisk(door)) continue;
    clearProfileFacts(p);
    if (!openDatabase(door)) return;
    if (runProfile(door) == ProfileEnd::kCommandLoop) return;
  }
}

}  // namespace korva::door
