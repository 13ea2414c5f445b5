// The command loop: menu, prompt, one command per pass.
#include "door/session/command_loop.h"

#include "common/text_ops.h"
#include "door/io/program_title.h"
#include "door/profile/macro_values.h"
#include "door/profile/profile_commands.h"
#include "door/profile/transfer_log_entry.h"
#include "door/session/session_end.h"

namespace korva::door {

namespace {

constexpr const char* kCommandKeys = "LYZSH?PXFTU";
// Within 79 columns, so it neither wraps on the caller's screen nor reaches
// the status lines of the local one.
constexpr const char* kProgramInformation =
    "Who uploaded a file, how often and when it was downloaded, and what it holds.";

// Prints a prompt and reads the answer.
std::string askFor(Door& door, const std::string& prompt, const Field& field) {
  door.terminal.print(kPromptStyle, prompt, LineEnd::kStay);
  return door.terminal.ask(field);
}

void relistProfile(Door& door) {
  if (!door.profile.fileNameText.empty()) {
    door.session.requestKind = kProfileRequest;
    showProfile(door);
    return;
  }
  showNotAvailable(door);
  door.terminal.printBlank();
  door.terminal.print(kMessageStyle, "You must (S)elect a file before (L)isting the profile.");
  door.session.pauseBeforeMenu = true;
}

void listTransfers(Door& door) {
  Session& s = door.session;
  s.refusedInUtilityMode = s.utilityMode;
  s.refusedOnThisSystem = !s.transferLogOpen || s.config.ownListingOff == 1;
  if (s.refusedInUtilityMode || s.refusedOnThisSystem) {
    showNotAvailable(door);
    return;
  }
  s.requestKind = kAllTransfersRequest;
  door.terminal.printBlank();
  const std::string answer = askFor(door, s.config.listingPrompt, Field{1, "DUA", true});
  if (answer.empty()) return;
  s.requestKind = answer == "D"   ? kDownloadsRequest
                  : answer == "U" ? kUploadsRequest
                                  : kAllTransfersRequest;
  listOwnTransfers(door, trimRight(s.callerName));
}

void searchLog(Door& door) {
  Session& s = door.session;
  for (;;) {
    if (!s.zippyAllowed || !s.transferLogOpen) {
      s.refusedOnThisSystem = !s.transferLogOpen;
      showNotAvailable(door);
      return;
    }
    s.requestKind = kZippyRequest;
    door.terminal.resetPaging();
    door.commands.foundSomething = false;
    s.pauseBeforeMenu = false;
    door.terminal.printBlank();
    const std::string text = askFor(door, s.config.zippyPrompt, Field{25, "", true});
    if (text.empty()) return;
    if (!zippySearch(door, text)) return;
  }
}

void toggleExpertMode(Door& door) {
  Session& s = door.session;
  door.terminal.printBlank();
  s.expertMode = !s.expertMode;
  if (!s.expertMode) s.pauseBeforeMenu = true;
  door.terminal.print(kMessageStyle,
                      s.expertMode ? "Expert mode is now ON" : "Expert mode is now OFF");
}

void showProgramInformation(Door& door) {
  CallerTerminal& terminal = door.terminal;
  terminal.printBlank();
  terminal.print(kNoticeStyle, trimRight(kProgramTitle) + " " + kProgramVersion);
  terminal.printBlank();
  terminal.print(kNoticeStyle, kProgramInformation);
  door.session.pauseBeforeMenu = true;
}

MacroValues displayValues(const Door& door) {
  return macroValues(door.profile, door.session.conferenceNumberText, door.session.utilityMode);
}

void showMenu(Door& door) {
  Session& s = door.session;
  if (s.pauseBeforeMenu) door.terminal.pressEnterToContinue();
  door.terminal.showTextFile(s.menuFile, displayValues(door));
}

void runCommand(Door& door, char key) {
  switch (key) {
    case 'L':
      relistProfile(door);
      break;
    case 'Y':
      listTransfers(door);
      break;
    case 'Z':
      searchLog(door);
      break;
    case 'S':
      selectFile(door, "");
      break;
    case 'H':
    case '?':
      door.session.pauseBeforeMenu = true;
      door.terminal.showTextFile(door.session.helpFile, displayValues(door));
      break;
    case 'P':
      showProgramInformation(door);
      break;
    case 'X':
      toggleExpertMode(door);
      break;
    case 'F':
      flagForDownload(door);
      break;
    case 'T':
      showTopDownloads(door);
      break;
    case 'U':
      uploaderReport(door);
      break;
    default:
      door.session.skipMenuOnce = true;
  }
}

void commandPass(Door& door) {
  Session& s = door.session;
  CallerTerminal& terminal = door.terminal;
  terminal.resetPaging();
  door.commands.clearResults();
  terminal.updateClock();
  if (!s.skipMenuOnce) terminal.printBlank();
  if (s.menuFileExists && !s.expertMode && !s.skipMenuOnce) showMenu(door);
  s.skipMenuOnce = false;
  terminal.stopPaging();
  s.pauseBeforeMenu = false;
  s.commandInput = askFor(door, s.config.commandPrompt, Field{4, kCommandKeys, false});
  if (s.commandInput.empty()) endSession(door);
  runCommand(door, s.commandInput[0]);
}

}  // namespace

void commandLoop(Door& door) {
  for (;;) commandPass(door);
}

void showNotAvailable(Door& door) {
  Session& s = door.session;
  door.terminal.printBlank();
  std::string message = "(" + s.commandInput + ") Menu Selection is not available.";
  if (s.refusedInUtilityMode) {
    message = "(" + s.commandInput + ") is not available in /L local command mode.";
  } else if (s.refusedOnThisSystem) {
    message = "(" + s.commandInput + ") Menu Selection is not available on this system.";
  }
  s.refusedInUtilityMode = false;
  s.refusedOnThisSystem = false;
  door.terminal.alert(kErrorStyle, message);
  s.pauseBeforeMenu = true;
}

}  // namespace korva::door
