#include "door/profile/transfer_listing.h"

#include "common/safe_text.h"
#include "door/io/caller_output.h"
#include "door/profile/enter_pause.h"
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
constexpr int kLocalWindowRows = 23;

std::string padded(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string rightAligned(const std::string& text, size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

void printPiece(Door& door, int color, const std::string& text) {
  setOutput(door, color, true, text, 1);
  printLine(door);
}

void testCarrier(Door& door) {
  if (door.platform.link.carrierLost()) abortSession(door);
}

void drawWholeHeading(Door& door) {
  const bool report = door.commands.reportActive;
  clearScreen(door);
  if (!door.session.localSession) {
    testCarrier(door);
    sendToCaller(door, "\n");
  }
  std::string title = kListingTitle;
  if (report) {
    const std::string& sort = door.commands.sortChoice;
    title = std::string(kReportTitle) + (sort == "D"   ? "Upload date)"
                                         : sort == "F" ? "File name)"
                                                       : "Not sorted)");
  }
  setOutput(door, 7, true, title);
  printLine(door);
  setOutput(door, 2, true, std::string(report ? kReportRuleWidth : kListingRuleWidth, kRule));
  printLine(door);
}

// Blanks the rows below the heading, from the page's last row up. The
// caller's rows are one lower than the local ones: the heading there starts
// after the LF sent behind the clear screen.
void blankRowsBelowHeading(Door& door) {
  const int lastRow = door.session.pageLength;
  const int firstRow = kHeadingRows + 1;
  if (door.session.displayOn != 0) {
    for (int row = std::min(lastRow, kLocalWindowRows); row >= firstRow; --row) {
      door.screen.writeScreen(std::string(80, ' '), row, 1, 7);
    }
    door.screen.setCursor(firstRow, 1, -1);
  }
  if (!door.session.localSession) {
    testCarrier(door);
    std::string bytes;
    for (int row = lastRow; row >= firstRow; --row) {
      bytes += "\x1b[" + std::to_string(row + 1) + ";1H\x1b[K";
    }
    sendToCaller(door, bytes);
  }
  door.out.localRow = firstRow;
}

}  // namespace

void drawListingHeading(Door& door) {
  OutputState& out = door.out;
  if (!out.moreAnswered || out.moreHelpShown || !door.session.ansiCapable) {
    drawWholeHeading(door);
  } else {
    blankRowsBelowHeading(door);
  }
  out.moreAnswered = false;
  out.moreHelpShown = false;
  out.eraseOnEnter = true;
  setOutput(door, 2, true, "Searching", 1);
  printLine(door);
  out.lineCount = 3;
}

void showLogRow(Door& door, const LogEntry& line) {
  eraseLine(door);
  const std::string name = padded(printableText(line.caller), 27);
  const std::string kind = line.download ? "Dnld  " : "Upld  ";
  const std::string file = padded(printableText(line.fileName), 14);
  const std::string when = printableText(line.date) + "  " + printableText(line.time) + "  ";
  const std::string protocol = printableText(line.protocol);
  const std::string speed = printableText(line.speed.substr(0, 4));
  const std::string result =
      "   " + padded(printableText(line.errors), 4) + rightAligned(speed, 4);
  if (door.session.colorGraphics) {
    door.out.noLineCount = true;
    printPiece(door, 3, name);
    printPiece(door, line.download ? 4 : 2, kind);
    printPiece(door, 7, file);
    printPiece(door, 6, when);
    printPiece(door, 1, protocol);
    printPiece(door, 2, result);
    door.out.noLineCount = false;
    printBlankLine(door);
  } else {
    setOutput(door, line.download ? 3 : 6, false, name + kind + file + when + protocol + result);
    printLine(door);
  }
}

void showNoMatches(Door& door, const std::string& what) {
  eraseLine(door);
  printBlankLine(door);
  setOutput(door, 3, true, "No matches for " + what + " were found...");
  printLine(door);
  if (!door.session.ppeMode) {
    door.session.pauseBeforeMenu = true;
    return;
  }
  printBlankLine(door);
  pressEnterToContinue(door);
  endSession(door);
}

void listOwnTransfers(Door& door, const std::string& callerName) {
  door.out.pagingOn = true;
  door.out.moreAnswered = false;
  drawListingHeading(door);
  door.commands.searchText = callerName;
  if (scanTransferLog(door) == ScanResult::kFailed) return;
  if (door.commands.matchCount == 0) {
    showNoMatches(door, callerName);
  } else {
    eraseLine(door);
  }
}

}  // namespace korva::door
