/*
 * Draws the listing screen and fills it from the transfer log. listLogLines turns paging on, draws
 * the heading and gives the log scan a callback; each selected entry passes through showLogRow,
 * which makes room and prints, and then rowShown, which deals with a "More?" the row brought up. A
 * false from either one goes back to the scan as the request to stop. listOwnTransfers runs on top
 * of this and adds the closing message when no row was shown.
 */
#include "door/profile/transfer_listing.h"

#include "common/safe_text.h"
#include "common/text_ops.h"
#include "door/io/run_end.h"
#include "door/profile/name_column.h"
#include "door/profile/profile_commands.h"

namespace korva::door {

namespace {

constexpr char kRule = '\xC4';  // CP437 horizontal line
constexpr const char* kListingTitle =
    "Caller Name                Xfer  File Name     Date        Time   P  Err  CPS";
constexpr int kListingRuleWidth = 79;
constexpr const char* kReportTitle =
    "File Name      Uploaded    Last Down    Downloads     (Sort By: ";
constexpr int kReportRuleWidth = 49;
// The title and the rule, which stay on the screen when only the part below is blanked; the
// progress line is not among them.
constexpr int kHeadingRows = 2;
// The heading, its rule and the progress line start every page.
constexpr int kHeadingLines = 3;

// Leaves the cursor on the line and the page's line count alone, so that a row made of several
// coloured pieces does not count as several lines.
void printPiece(CallerTerminal& terminal, PcColor color, const std::string& text) {
  terminal.printUncounted(Style{color, true}, text, LineEnd::kStay);
}

std::string titleOf(ListingForm form) {
  switch (form) {
    case ListingForm::kTransfers:
      return kListingTitle;
    case ListingForm::kUploadsUnsorted:
      return std::string(kReportTitle) + "Not sorted)";
    case ListingForm::kUploadsByName:
      return std::string(kReportTitle) + "File name)";
    case ListingForm::kUploadsByDate:
      return std::string(kReportTitle) + "Upload date)";
  }
  // Reached only by a value outside the enum; each named form returns above.
  return kListingTitle;
}

void drawWholeHeading(CallerTerminal& terminal, ListingForm form) {
  terminal.clearForHeading();
  terminal.print(kMessageStyle, titleOf(form));
  const int rule = form == ListingForm::kTransfers ? kListingRuleWidth : kReportRuleWidth;
  terminal.print(kProgressStyle, std::string(rule, kRule));
}

}  // namespace

void drawListingHeading(CallerTerminal& terminal, ListingForm form) {
  // Blanking only the lower part relies on the old heading still being in place. Without an
  // answered "More?" there may be none yet, and the prompt's help has taken its place, so both
  // cases draw everything.
  if (!terminal.moreAnswered() || terminal.moreHelpShown() || !terminal.line().ansi) {
    drawWholeHeading(terminal, form);
  } else {
    terminal.blankBelowHeading(kHeadingRows);
  }
  terminal.startHeading();
  terminal.print(kProgressStyle, "Searching", LineEnd::kStay);
  // Title, rule and progress line already take up the page's first three lines, so the count goes
  // on from there.
  terminal.setLinesOnPage(3);
}

bool roomForRow(CallerTerminal& terminal, ListingForm form, size_t lines) {
  // A row of one line cannot be split by a prompt, so it needs no check beforehand.
  if (lines <= 1) return true;
  terminal.keepOnPage(static_cast<int>(lines), kHeadingLines);
  // Asked before the heading is drawn again, as a stopped listing needs no new page.
  if (terminal.takeStopRequest()) return false;
  if (terminal.moreAnswered()) {
    drawListingHeading(terminal, form);
    // The new heading ends with its progress word on the line where the row is about to start.
    terminal.eraseLine();
  }
  return true;
}

void showNameRest(CallerTerminal& terminal, Style style, const std::vector<std::string>& more) {
  for (const std::string& line : more) terminal.print(style, line);
}

bool showLogRow(CallerTerminal& terminal, ListingForm form, const LogEntry& line) {
  const NameInColumn file = nameInColumn(printableText(line.fileName), kLogRowColumn);
  // The progress word or dots stand on this line and would otherwise run into the row.
  terminal.eraseLine();
  // The row itself and its further lines are asked for together: a name with two further lines
  // needs room for 3.
  if (!roomForRow(terminal, form, 1 + file.more.size())) return false;
  const std::string name = padRight(printableText(line.caller), 27);
  const std::string kind = line.download ? "Dnld  " : "Upld  ";
  const std::string when = printableText(line.date) + "  " + printableText(line.time) + "  ";
  const std::string protocol = printableText(line.protocol);
  // Cut before it is aligned, so the last column stays four wide: "19200" shows as "1920".
  const std::string speed = printableText(line.speed.substr(0, 4));
  const std::string result = "   " + padRight(printableText(line.errors), 4) + alignRight(speed, 4);
  if (terminal.line().color) {
    printPiece(terminal, PcColor::kCyan, name);
    printPiece(terminal, line.download ? PcColor::kRed : PcColor::kGreen, kind);
    printPiece(terminal, PcColor::kWhite, file.column);
    printPiece(terminal, PcColor::kBrown, when);
    printPiece(terminal, PcColor::kBlue, protocol);
    printPiece(terminal, PcColor::kGreen, result);
    // Ends the line the pieces left open, before the rest of the name starts on its own line.
    terminal.printBlank();
    showNameRest(terminal, Style{PcColor::kWhite, true}, file.more);
  } else {
    const Style style{line.download ? PcColor::kCyan : PcColor::kBrown, false};
    terminal.print(style, name + kind + file.column + when + protocol + result);
    showNameRest(terminal, style, file.more);
  }
  return true;
}

// Called after the row is printed, since its last line may have brought up the "More?" whose
// answer is looked at here.
bool rowShown(CallerTerminal& terminal, ListingForm form) {
  terminal.restartProgress();
  if (terminal.takeStopRequest()) return false;
  if (terminal.moreAnswered()) drawListingHeading(terminal, form);
  return true;
}

ListingSummary listLogLines(CommandContext& door, const LogQuery& query) {
  CallerTerminal& terminal = door.terminal;
  terminal.startPaging();
  drawListingHeading(terminal, ListingForm::kTransfers);
  ListingSummary listing;
  const ScanSummary scan = scanTransferLog(door, query, [&](const LogEntry& entry) {
    if (!showLogRow(terminal, ListingForm::kTransfers, entry)) return false;
    // Counted before rowShown, so a row stays in the count when the caller stops at the prompt
    // right after it.
    ++listing.rows;
    return rowShown(terminal, ListingForm::kTransfers);
  });
  listing.failed = scan.failed;
  listing.stopped = scan.stopped;
  return listing;
}

void showNoMatches(CommandContext& door, const std::string& what) {
  CallerTerminal& terminal = door.terminal;
  terminal.eraseLine();
  terminal.printBlank();
  terminal.print(kNoticeStyle, "No matches for " + what + " were found...");
  if (!door.settings.ppeMode) {
    terminal.holdForReading();
    return;
  }
  terminal.printBlank();
  terminal.pressEnterToContinue();
  endRun(RunEnd::kFinished);
}

ListingSummary listOwnTransfers(CommandContext& door, RequestKind kind,
                                const std::string& callerName) {
  const ListingSummary listing = listLogLines(door, LogQuery{kind, callerName, 0});
  // A log that could not be read also gives zero rows; leaving here keeps that from being reported
  // as no matches.
  if (listing.failed) return listing;
  if (listing.rows == 0) {
    showNoMatches(door, callerName);
  } else {
    // Removes the progress display left below the last row.
    door.terminal.eraseLine();
  }
  return listing;
}

}  // namespace korva::door
