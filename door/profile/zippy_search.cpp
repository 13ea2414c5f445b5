// Z: every line of the transfer log that holds a text, with a count.
#include <string>

#include "door/profile/profile_commands.h"
#include "door/profile/transfer_listing.h"
#include "door/profile/transfer_log_scanner.h"

namespace korva::door {

namespace {

constexpr int kLogEverySearch = 2;  // profileLogMode that logs Zippy searches

// A text whose only "." is its last character is searched without it.
std::string withoutTrailingDot(const std::string& text) {
  if (!text.empty() && text.find('.') == text.size() - 1) return text.substr(0, text.size() - 1);
  return text;
}

void showMatchCount(Door& door, const std::string& text) {
  CallerTerminal& terminal = door.terminal;
  // A nearly full page would scroll the count away before it is read.
  if (terminal.linesOnPage() == 21 || terminal.linesOnPage() == 22) {
    terminal.pressEnterToContinue();
  }
  terminal.setLinesOnPage(0);
  terminal.printBlank();
  const std::string count =
      "(" + std::to_string(door.commands.matchCount) + " matches for " + text + " found)";
  const int indent = 39 - static_cast<int>(count.size() / 2);
  terminal.print(kPromptStyle, std::string(std::max(indent, 0), ' ') + count);
}

}  // namespace

bool zippySearch(Door& door, const std::string& typed) {
  if (door.session.config.profileLogMode == kLogEverySearch) {
    door.terminal.log("Zippy scan for (" + typed + ")");
  }
  const std::string text = withoutTrailingDot(typed);
  door.terminal.startPaging();
  drawListingHeading(door);
  door.session.requestKind = kZippyRequest;
  door.commands.searchText = text;
  if (scanTransferLog(door) == ScanResult::kFailed) return false;
  if (door.commands.matchCount == 0) {
    showNoMatches(door, text);
    return true;
  }
  door.terminal.eraseLine();
  if (!door.commands.stoppedByCaller) showMatchCount(door, text);
  return true;
}

}  // namespace korva::door
