#include "door/profile/transfer_listing.h"

#include "common/safe_text.h"
#include "door/profile/profile_commands.h"
#include "door/profile/transfer_log_scanner.h"
#include "door/session/session_end.h"

namespace korva::door {

namespace {

constexpr char kRule = '\xC4';  // CP437 horizontal line
constexpr const char* kListingTitle =
    "Caller Name                Xfer  File Name     Date        Time   P  Err  CPS";
constexpr int kListingRuleWidth = 79;
constexpr const char* kReportTitle =
    "File Name      Uploaded    Last Down    Downloads     (Sort By: ";
constexpr int kReportRuleWidth = 49;
constexpr int kHeadingRows = 2;

std::string padded(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string rightAligned(const std::string& text, size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

void printPiece(Door& door, PcColor color, const std::string& text) {
  door.terminal.printUncounted(Style{color, true}, text, LineEnd::kStay);
}

void drawWholeHeading(Door& door) {
  const bool report = door.commands.reportActive;
  door.terminal.clearForHeading();
  std::string title = kListingTitle;
  if (report) {
    const std::string& sort = door.commands.sortChoice;
    title = std::string(kReportTitle) + (sort == "D"   ? "Upload date)"
                                         : sort == "F" ? "File name)"
                                                       : "Not sorted)");
  }
  door.terminal.print(kMessageStyle, title);
  door.terminal.print(kProgressStyle,
                      std::string(report ? kReportRuleWidth : kListingRuleWidth, kRule));
}

}  // namespace

void drawListingHeading(Door& door) {
  CallerTerminal& terminal = door.terminal;
  if (!terminal.moreAnswered() || terminal.moreHelpShown() || !terminal.line().ansi) {
    drawWholeHeading(door);
  } else {
    terminal.blankBelowHeading(kHeadingRows);
  }
  terminal.startHeading();
  terminal.print(kProgressStyle, "Searching", LineEnd::kStay);
  terminal.setLinesOnPage(3);
}

void showLogRow(Door& door, const LogEntry& line) {
  door.terminal.eraseLine();
  const std::string name = padded(printableText(line.caller), 27);
  const std::string kind = line.download ? "Dnld  " : "Upld  ";
  const std::string file = padded(printableText(line.fileName), 14);
  const std::string when = printableText(line.date) + "  " + printableText(line.time) + "  ";
  const std::string protocol = printableText(line.protocol);
  const std::string speed = printableText(line.speed.substr(0, 4));
  const std::string result =
      "   " + padded(printableText(line.errors), 4) + rightAligned(speed, 4);
  if (door.terminal.line().color) {
    printPiece(door, PcColor::kCyan, name);
    printPiece(door, line.download ? PcColor::kRed : PcColor::kGreen, kind);
    printPiece(door, PcColor::kWhite, file);
    printPiece(door, PcColor::kBrown, when);
    printPiece(door, PcColor::kBlue, protocol);
    printPiece(door, PcColor::kGreen, result);
    door.terminal.printBlank();
  } else {
    door.terminal.print(Style{line.download ? PcColor::kCyan : PcColor::kBrown, false},
                        name + kind + file + when + protocol + result);
  }
}

void showNoMatches(Door& door, const std::string& what) {
  door.terminal.eraseLine();
  door.terminal.printBlank();
  door.terminal.print(kNoticeStyle, "No matches for " + what + " were found...");
  if (!door.session.ppeMode) {
    door.session.pauseBeforeMenu = true;
    return;
  }
  door.terminal.printBlank();
  door.terminal.pressEnterToContinue();
  endSession(door);
}

void listOwnTransfers(Door& door, const std::string& callerName) {
  door.terminal.startPaging();
  drawListingHeading(door);
  door.commands.searchText = callerName;
  if (scanTransferLog(door) == ScanResult::kFailed) return;
  if (door.commands.matchCount == 0) {
    showNoMatches(door, callerName);
  } else {
    door.terminal.eraseLine();
  }
}

}  // namespace korva::door
