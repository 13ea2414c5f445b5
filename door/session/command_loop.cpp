// The command loop: menu, prompt, one command per pass.
#include "door/session/command_loop.h"

#include "common/text_ops.h"
#include "door/io/program_title.h"
#include "door/io/run_end.h"
#include "door/profile/macro_values.h"

namespace korva::door {

namespace {

// The same characters as the cases of runCommand. One added here without a case there would fall
// to the default branch and do nothing but hide the menu once.
constexpr const char* kCommandKeys = "LYZSH?PXFTU";
// Within 79 columns, so it neither wraps on the caller's screen nor reaches
// the status lines of the local one.
constexpr const char* kProgramInformation =
    "Who uploaded a file, how often and when it was downloaded, and what it holds.";

}  // namespace

// kNone and kNotAvailable share the general wording after the switch. `command` is quoted as it
// was entered.
std::string notAvailableText(const std::string& command, Refusal refusal) {
  switch (refusal) {
    case Refusal::kNotInUtilityMode:
      return "(" + command + ") is not available in /L local command mode.";
    case Refusal::kNotOnThisSystem:
      return "(" + command + ") Menu Selection is not available on this system.";
    case Refusal::kNone:
    case Refusal::kNotAvailable:
      break;
  }
  return "(" + command + ") Menu Selection is not available.";
}

std::string CommandLoop::askFor(const std::string& prompt, const Field& field) {
  door_.terminal.print(kPromptStyle, prompt, LineEnd::kStay);
  return door_.terminal.ask(field);
}

void CommandLoop::showNotAvailable(Refusal refusal) {
  door_.terminal.printBlank();
  door_.terminal.alert(kErrorStyle, notAvailableText(commandInput_, refusal));
  door_.terminal.holdForReading();
}

MacroValues CommandLoop::displayValues() const {
  return macroValues(profile_, door_.settings.conferenceNumberText, values_.utilityMode());
}

void CommandLoop::relistProfile() {
  // An empty fileNameText marks that there is no profile to show yet. The caller then gets the
  // general refusal first and the hint to select a file after it.
  if (!profile_.fileNameText.empty()) {
    showProfile(door_, profile_);
    return;
  }
  showNotAvailable(Refusal::kNotAvailable);
  door_.terminal.printBlank();
  door_.terminal.print(kMessageStyle, "You must (S)elect a file before (L)isting the profile.");
  door_.terminal.holdForReading();
}

void CommandLoop::listTransfers() {
  const ConfigRecord& config = values_.config.record;
  // Utility mode is tested first, so its own wording is shown even when the transfer log is closed
  // as well.
  if (values_.utilityMode()) return showNotAvailable(Refusal::kNotInUtilityMode);
  if (!door_.transferLog.isOpen() || !values_.config.modes.ownListing) {
    return showNotAvailable(Refusal::kNotOnThisSystem);
  }
  door_.terminal.printBlank();
  const std::string answer = askFor(config.listingPrompt, Field{1, "DUA", true});
  if (answer.empty()) return;
  // Whatever is neither "D" nor "U" lists all transfers; an empty answer has already returned
  // above.
  const RequestKind kind = answer == "D"   ? RequestKind::kDownloads
                           : answer == "U" ? RequestKind::kUploads
                                           : RequestKind::kAllTransfers;
  listOwnTransfers(door_, kind, trimRight(values_.host.drop.callerName));
}

void CommandLoop::searchLog() {
  // Asks for another text after each search, also when nothing matched or the caller stopped the
  // listing. The loop ends on an empty text, a refusal or a failed listing.
  for (;;) {
    if (!values_.zippyAllowed || !door_.transferLog.isOpen()) {
      // A closed log is reported as missing on this system, whether or not the caller may search;
      // with the log open, the refusal is about the caller.
      return showNotAvailable(door_.transferLog.isOpen() ? Refusal::kNotAvailable
                                                         : Refusal::kNotOnThisSystem);
    }
    door_.terminal.resetPaging();
    door_.terminal.releaseHold();
    door_.terminal.printBlank();
    const std::string text = askFor(values_.config.record.zippyPrompt, Field{25, "", true});
    if (text.empty()) return;
    if (zippySearch(door_, text).failed) return;
  }
}

void CommandLoop::toggleExpertMode() {
  door_.terminal.printBlank();
  expertMode_ = !expertMode_;
  // Only switching expert mode off brings the menu back on the next pass, so only then is a hold
  // set: showMenu sees it and waits for Enter before the menu covers the message.
  if (!expertMode_) door_.terminal.holdForReading();
  door_.terminal.print(kMessageStyle,
                       expertMode_ ? "Expert mode is now ON" : "Expert mode is now OFF");
}

void CommandLoop::showProgramInformation() {
  CallerTerminal& terminal = door_.terminal;
  terminal.printBlank();
  terminal.print(kNoticeStyle, trimRight(kProgramTitle) + " " + kProgramVersion);
  terminal.printBlank();
  terminal.print(kNoticeStyle, kProgramInformation);
  terminal.holdForReading();
}

void CommandLoop::showMenu() {
  // A command that called holdForReading left text the caller should read before the menu follows
  // it.
  if (door_.terminal.held()) door_.terminal.pressEnterToContinue();
  door_.terminal.showTextFile(values_.displayFiles.menuFile, displayValues());
}

void CommandLoop::runCommand(char key) {
  // L, Y and Z show their refusals themselves. F, T and U return theirs, which is shown once after
  // the switch.
  Refusal refusal = Refusal::kNone;
  switch (key) {
    case 'L':
      relistProfile();
      break;
    case 'Y':
      listTransfers();
      break;
    case 'Z':
      searchLog();
      break;
    case 'S':
      selectFile(door_, profile_, "");
      break;
    case 'H':
    case '?':
      door_.terminal.holdForReading();
      door_.terminal.showTextFile(values_.displayFiles.helpFile, displayValues());
      break;
    case 'P':
      showProgramInformation();
      break;
    case 'X':
      toggleExpertMode();
      break;
    case 'F':
      refusal = flagForDownload(door_, profile_, flags_);
      break;
    case 'T':
      refusal = showTopDownloads(door_, displayValues());
      break;
    case 'U':
      refusal = uploaderReport(door_);
      break;
    default:
      // An unknown key leaves the screen as it is: the next pass omits both the blank line and the
      // menu and goes straight to the prompt.
      skipMenuOnce_ = true;
  }
  if (refusal != Refusal::kNone) showNotAvailable(refusal);
}

// One round of the loop: menu if wanted, prompt, command. The input is kept in a member because
// showNotAvailable quotes it later, after runCommand has been given only its first character.
bool CommandLoop::commandPass() {
  CallerTerminal& terminal = door_.terminal;
  terminal.resetPaging();
  terminal.updateClock();
  if (!skipMenuOnce_) terminal.printBlank();
  if (values_.displayFiles.menuFileExists && !expertMode_ && !skipMenuOnce_) showMenu();
  // Cleared before the command runs, so a skip lasts one pass and runCommand can set it anew for
  // the next.
  skipMenuOnce_ = false;
  terminal.stopPaging();
  terminal.releaseHold();
  commandInput_ = askFor(values_.config.record.commandPrompt, Field{4, kCommandKeys, false});
  // Also guards the [0] below, which needs at least one character.
  if (commandInput_.empty()) return false;
  runCommand(commandInput_[0]);
  return true;
}

RunEnded CommandLoop::run() {
  // The direct profile is inside the try as well, since a RunEnded thrown there must become the
  // return value just like one thrown from a command. Other exception types pass through.
  try {
    if (!values_.directFileName.empty()) selectFile(door_, profile_, values_.directFileName);
    while (commandPass()) {
    }
    return RunEnded{RunEnd::kFinished};
  } catch (const RunEnded& ended) {
    return ended;
  }
}

}  // namespace korva::door
