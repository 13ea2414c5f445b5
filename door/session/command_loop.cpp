// The command loop: menu, prompt, one command per pass.
#include "door/session/command_loop.h"

#include "common/text_ops.h"
#include "door/io/caller_output.h"
#include "door/io/local_console.h"
#include "door/io/program_title.h"
#include "door/io/text_display.h"
#include "door/profile/profile_commands.h"
#include "door/session/session_end.h"

namespace korva::door {

namespace {

constexpr const char* kCommandKeys = "LYZSH?PXFTU";
// Within 79 columns, so it neither wraps on the caller's screen nor reaches
// the status lines of the local one.
constexpr const char* kProgramInformation =
    "Who uploaded a file, how often and when it was downloaded, and what it holds.";

void printBlank(Door& door) {
  door.out.outMode = 0;
  printBlankLine(door);
}

// Prints a prompt and reads the answer into inputText.
void askFor(Door& door, const std::string& prompt, int maxLength, const std::string& firstChars,
            bool withField) {
  setOutput(door, 6, true, prompt, 1);
  printLine(door);
  door.out.inputMaxLength = maxLength;
  door.out.inputFirstChars = firstChars;
  if (withField) showInputField(door);
  inputLine(door);
  door.out.inputFirstChars.clear();
}

void resetOutputForCommand(Door& door) {
  OutputState& out = door.out;
  out.lineCount = 0;
  out.eraseOnEnter = false;
  out.pagingOn = false;
  out.nonStopMode = false;
}

void relistProfile(Door& door) {
  if (!door.profile.fileNameText.empty()) {
    door.session.requestKind = 1;
    showProfile(door);
    return;
  }
  showNotAvailable(door);
  printBlank(door);
  setOutput(door, 7, true, "You must (S)elect a file before (L)isting the profile.");
  printLine(door);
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
  s.requestKind = 3;
  printBlank(door);
  askFor(door, s.config.listingPrompt, 1, "DUA", true);
  const std::string& answer = door.out.inputText;
  if (answer.empty()) return;
  s.requestKind = answer == "D" ? 4 : answer == "U" ? 5 : 3;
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
    s.requestKind = 2;
    resetOutputForCommand(door);
    door.commands.foundSomething = false;
    s.pauseBeforeMenu = false;
    printBlank(door);
    askFor(door, s.config.zippyPrompt, 25, "", true);
    if (door.out.inputText.empty()) return;
    door.out.eraseOnEnter = false;
    if (!zippySearch(door, door.out.inputText)) return;
  }
}

void toggleExpertMode(Door& door) {
  Session& s = door.session;
  printBlank(door);
  s.expertMode = !s.expertMode;
  if (!s.expertMode) s.pauseBeforeMenu = true;
  setOutput(door, 7, true, s.expertMode ? "Expert mode is now ON" : "Expert mode is now OFF");
  printLine(door);
}

void showProgramInformation(Door& door) {
  printBlank(door);
  setOutput(door, 3, true, trimRight(kProgramTitle) + " " + kProgramVersion);
  printLine(door);
  printBlank(door);
  setOutput(door, 3, true, kProgramInformation);
  printLine(door);
  door.session.pauseBeforeMenu = true;
}

void showMenu(Door& door) {
  Session& s = door.session;
  if (s.pauseBeforeMenu) {
    door.out.eraseOnEnter = true;
    setOutput(door, 6, true, "Press (Enter) to continue? ", 2);
    printLine(door);
    inputLine(door);
    door.out.eraseOnEnter = false;
  }
  showTextFile(door, s.menuFile);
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
      showTextFile(door, door.session.helpFile);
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
  resetOutputForCommand(door);
  door.commands.clearResults();
  updateClock(door);
  if (!s.skipMenuOnce) printBlank(door);
  if (s.menuFileExists && !s.expertMode && !s.skipMenuOnce) showMenu(door);
  s.skipMenuOnce = false;
  door.out.pagingOn = false;
  s.pauseBeforeMenu = false;
  askFor(door, s.config.commandPrompt, 4, kCommandKeys, false);
  s.commandInput = door.out.inputText;
  if (s.commandInput.empty()) endSession(door);
  runCommand(door, s.commandInput[0]);
}

}  // namespace

void commandLoop(Door& door) {
  for (;;) commandPass(door);
}

void showNotAvailable(Door& door) {
  Session& s = door.session;
  printBlank(door);
  std::string message = "(" + s.commandInput + ") Menu Selection is not available.";
  if (s.refusedInUtilityMode) {
    message = "(" + s.commandInput + ") is not available in /L local command mode.";
  } else if (s.refusedOnThisSystem) {
    message = "(" + s.commandInput + ") Menu Selection is not available on this system.";
  }
  s.refusedInUtilityMode = false;
  s.refusedOnThisSystem = false;
  setOutput(door, 4, true, message);
  door.out.bellRequest = true;
  printLine(door);
  s.pauseBeforeMenu = true;
}

}  // namespace korva::door
