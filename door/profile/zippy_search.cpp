// Z: every line of the transfer log that holds a text, with a count.
#include <algorithm>
#include <cstdint>
#include <string>

#include "door/profile/profile_commands.h"
#include "door/profile/transfer_listing.h"

namespace korva::door {

namespace {

// A text whose only "." is its last character is searched without it.
std::string withoutTrailingDot(const std::string& text) {
  if (!text.empty() && text.find('.') == text.size() - 1) return text.substr(0, text.size() - 1);
  return text;
}

void showMatchCount(CallerTerminal& terminal, int64_t matches, const std::string& text) {
  // A nearly full page would scroll the count away before it is read.
  if (terminal.linesOnPage() == 21 || terminal.linesOnPage() == 22) {
    terminal.pressEnterToContinue();
  }
  terminal.setLinesOnPage(0);
  terminal.printBlank();
  const std::string count = "(" + std::to_string(matches) + " matches for " + text + " found)";
  const int indent = 39 - static_cast<int>(count.size() / 2);
  terminal.print(kPromptStyle, std::string(std::max(indent, 0), ' ') + count);
}

}  // namespace

ListingSummary zippySearch(CommandContext& door, const std::string& typed) {
  if (door.settings.modes.logsSearches()) {
    door.terminal.log("Zippy scan for (" + typed + ")");
  }
  const std::string text = withoutTrailingDot(typed);
  const ListingSummary listing = listLogLines(door, LogQuery{RequestKind::kZippy, text, 0});
  if (listing.failed) return listing;
  if (listing.rows == 0) {
    showNoMatches(door, text);
    return listing;
  }
  door.terminal.eraseLine();
  if (!listing.stopped) showMatchCount(door.terminal, listing.rows, text);
  return listing;
}

}  // namespace korva::door
