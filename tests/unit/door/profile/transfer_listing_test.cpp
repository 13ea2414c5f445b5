/*
 * Runs the transfer listing and the log scanner against small generated logs and checks the exact
 * bytes the caller receives as well as the returned summaries. A test sets up a ListingDoor,
 * changes the caller and calls takeCaller where it needs to, opens the log and queues the caller's
 * answers before it starts the listing or scan, which runs to its end in that one call.
 * listOwnTransfers is tested for rows, headings, page prompts and long names; scanTransferLog for
 * progress dots, read errors and the callbacks that a profile uses.
 */
#include "door/profile/transfer_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/program_exit.h"
#include "door/profile/listing_door.h"
#include "door/profile/profile_commands.h"
#include "door/profile/transfer_log_scanner.h"

namespace korva::door {
namespace {

// Blanks a progress line without a line feed: back to column 1, 60 blanks over the old text, back
// to column 1 again.
const std::string kErase = "\r" + std::string(60, ' ') + "\r";

// The second letter of `kind` gives the direction, so "DD" and "UD" are both downloads. Nothing is
// quoted: a comma in `name` goes into the line as it is and adds one more separator.
std::string logLine(const std::string& kind, const std::string& name, const std::string& file,
                    const std::string& speed = "2400") {
  return kind + "," + name + ",03-04-93,12:30," + file + ",Z,0," + speed + "\r\n";
}

size_t count(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

// The speed column is four wide: "96" is set to its right edge and "12345" is cut to "1234".
TEST(TransferListing, PlainRowsInTheirColumns) {
  ListingDoor t;
  t.openLog(logLine("DD", "JOHN DOE", "FILE.ZIP") + logLine("UU", "JOHN DOE", "UP.ARJ", "12345") +
            logLine("DD", "JOHN DOE", "S.TXT", "96") + logLine("DD", "JANE \x1b[2JROE", "JOHN"));
  const ListingSummary listing =
      listOwnTransfers(t.door.context, RequestKind::kAllTransfers, "JOHN DOE");
  const std::string sent = t.sent();
  EXPECT_NE(
      sent.find("JOHN DOE                   Dnld  FILE.ZIP      03-04-93  12:30  Z   0   2400\r\n"),
      std::string::npos);
  EXPECT_NE(
      sent.find("JOHN DOE                   Upld  UP.ARJ        03-04-93  12:30  Z   0   1234\r\n"),
      std::string::npos);
  EXPECT_NE(sent.find("S.TXT         03-04-93  12:30  Z   0     96\r\n"), std::string::npos);
  EXPECT_EQ(sent.find("JANE"), std::string::npos);  // the name is only in its file field
  EXPECT_EQ(listing.rows, 3);
}

TEST(TransferListing, HeadingAndColourPieces) {
  ListingDoor t;
  t.door.caller = remoteCaller();
  t.door.takeCaller();
  t.openLog(logLine("DD", "JOHN", "A.ZIP") + logLine("UU", "JOHN", "B\x07.ZIP"));
  listOwnTransfers(t.door.context, RequestKind::kAllTransfers, "JOHN");
  const std::string sent = t.sent();
  const std::string title =
      "Caller Name                Xfer  File Name     Date        Time   P  Err  CPS\r\n";
  // Position 0 means that nothing is sent before the heading. The line feed, the title and the
  // rule of 79 make up its three lines.
  EXPECT_EQ(sent.find("\x1b[2J\x1b[H\n\x1b[1;37;40m" + title + "\x1b[1;32;40m" +
                      std::string(79, '\xC4') + "\r\n\x1b[1;32;40mSearching"),
            0u);
  const std::string row = "\x1b[1;36;40mJOHN" + std::string(23, ' ') + "\x1b[1;31;40mDnld  " +
                          "\x1b[1;37;40mA.ZIP         \x1b[1;33;40m03-04-93  12:30  " +
                          "\x1b[1;34;40mZ\x1b[1;32;40m   0   2400\x1b[0;37;40m\r\n";
  EXPECT_NE(sent.find(row), std::string::npos) << sent;
  // Uploads are green where downloads are red, and the control byte 7 in the file name is shown as
  // "?".
  EXPECT_NE(sent.find("\x1b[1;32;40mUpld  \x1b[1;37;40mB?.ZIP"), std::string::npos);
  EXPECT_EQ(t.door.terminal.linesOnPage(), 5);  // the heading's 3 and one per row
}

// The row count guards against extra rows, the searches against missing ones. D.ZIP, logged as
// "UD", belongs to the downloads; the line of E.ZIP lacks the last three fields and so is not well
// formed.
TEST(TransferListing, DownloadsAndUploadsOnly) {
  // Only uploads and downloads are transfers: a line of another kind, or one
  // that is not well formed, is listed nowhere.
  const std::string log = logLine("DD", "JOHN", "A.ZIP") + logLine("UU", "JOHN", "B.ZIP") +
                          logLine("XQ", "JOHN", "C.ZIP") + logLine("UD", "JOHN", "D.ZIP") +
                          "DD,JOHN,03-04-93,12:30,E.ZIP\r\n";
  struct Case {
    RequestKind kind;
    std::vector<std::string> shown;
  } cases[] = {
      {RequestKind::kDownloads, {"A.ZIP", "D.ZIP"}},
      {RequestKind::kUploads, {"B.ZIP"}},
      {RequestKind::kAllTransfers, {"A.ZIP", "B.ZIP", "D.ZIP"}},
  };
  for (const auto& c : cases) {
    ListingDoor t;
    t.openLog(log);
    const ListingSummary listing = listOwnTransfers(t.door.context, c.kind, "JOHN");
    const std::string sent = t.sent();
    EXPECT_EQ(listing.rows, static_cast<int64_t>(c.shown.size())) << static_cast<int>(c.kind);
    for (const auto& file : c.shown)
      EXPECT_NE(sent.find(file), std::string::npos) << static_cast<int>(c.kind);
    EXPECT_EQ(sent.find("C.ZIP"), std::string::npos) << static_cast<int>(c.kind);
    EXPECT_EQ(sent.find("E.ZIP"), std::string::npos) << static_cast<int>(c.kind);
  }
}

// The comma inside the name must not be taken for the end of the field, or all later fields would
// shift. The match is on the exact whole name: "DOE", and "DOE,JOHN" without the blank, are other
// callers.
TEST(TransferListing, ANameWithACommaIsOneName) {
  ListingDoor t;
  t.openLog(logLine("DD", "DOE, JOHN", "A.ZIP") + logLine("DD", "DOE", "B.ZIP") +
            logLine("DD", "DOE,JOHN", "C.ZIP"));
  const ListingSummary listing =
      listOwnTransfers(t.door.context, RequestKind::kAllTransfers, "DOE, JOHN");
  const std::string sent = t.sent();
  // The row shows the name as the log writes it and every field in its column.
  EXPECT_NE(
      sent.find("DOE, JOHN                  Dnld  A.ZIP         03-04-93  12:30  Z   0   2400\r\n"),
      std::string::npos)
      << sent;
  EXPECT_EQ(listing.rows, 1);
}

TEST(TransferListing, AnLfLogListsAsItsCrLfTwin) {
  std::string crlf;
  for (int i = 0; i < 400; ++i)  // more than one chunk
    crlf += logLine(i % 3 ? "DD" : "UU", i % 2 ? "JOHN" : "JANE", "F" + std::to_string(i) + ".ZIP");
  std::string lf = crlf;
  // After the erase `at` stands on the line feed, so the search can go on from there.
  for (size_t at = lf.find("\r\n"); at != std::string::npos; at = lf.find("\r\n", at))
    lf.erase(at, 1);
  std::vector<std::string> shown[2];  // the rows; progress dots fall by chunk
  int64_t matches[2];
  const std::string* logs[] = {&crlf, &lf};
  for (int i = 0; i < 2; ++i) {
    ListingDoor t;
    t.door.caller.line.pageLength = 1000;  // no "More?" prompts
    t.door.takeCaller();
    t.openLog(*logs[i]);
    const ListingSummary listing = listOwnTransfers(t.door.context, RequestKind::kUploads, "JANE");
    const std::string sent = t.sent();
    for (size_t at = sent.find("JANE "); at != std::string::npos; at = sent.find("JANE ", at + 1))
      shown[i].push_back(sent.substr(at, sent.find("\r\n", at) - at));
    matches[i] = listing.rows;
  }
  // JANE has the even numbers and the uploads are the multiples of 3, so her uploads are the
  // multiples of 6 from 0 to 396: 66 + 1 = 67.
  EXPECT_EQ(matches[0], 67);
  EXPECT_EQ(shown[0].size(), 67u);
  EXPECT_EQ(matches[1], matches[0]);
  EXPECT_EQ(shown[1], shown[0]);
}

// The only JOHN in the log is part of a file name, which the search by caller must not match.
// Outside PPE mode the listing returns with the terminal held; in PPE mode it asks for Enter and
// then ends the run with RunEnded.
TEST(TransferListing, NoMatchesMessage) {
  ListingDoor t;
  t.openLog(logLine("DD", "JANE", "JOHN.ZIP"));
  listOwnTransfers(t.door.context, RequestKind::kAllTransfers, "JOHN");
  const std::string sent = t.sent();
  EXPECT_NE(sent.find(kErase + "\r\nNo matches for JOHN were found...\r\n"), std::string::npos);
  EXPECT_TRUE(t.door.terminal.held());

  ListingDoor ppe;
  ppe.door.settings.ppeMode = true;
  ppe.openLog(logLine("DD", "JANE", "JOHN.ZIP"));
  ppe.callerTypes("\r");
  EXPECT_THROW(listOwnTransfers(ppe.door.context, RequestKind::kAllTransfers, "JOHN"), RunEnded);
  EXPECT_NE(ppe.sent().find("were found...\r\n\r\nPress (Enter) to continue? "), std::string::npos);
}

std::string manyLines(int n, const std::string& name) {
  std::string log;
  for (int i = 0; i < n; ++i) log += logLine("DD", name, "F" + std::to_string(i) + ".ZIP");
  return log;
}

TEST(TransferListing, StopAtMoreEndsTheScan) {
  ListingDoor t;
  // Enough lines for more than one chunk; the page fills after 20 rows.
  t.openLog(manyLines(400, "JOHN"));
  t.callerTypes("N\r");
  const ListingSummary listing =
      listOwnTransfers(t.door.context, RequestKind::kAllTransfers, "JOHN");
  const std::string sent = t.sent();
  // The heading takes 3 of the page's 23 lines, which leaves 20 rows, F0 to F19. The row that
  // would be the twenty-first is neither shown nor counted.
  EXPECT_EQ(listing.rows, 20);
  EXPECT_TRUE(listing.stopped);
  EXPECT_NE(sent.find("F19.ZIP"), std::string::npos);
  EXPECT_EQ(sent.find("F20.ZIP"), std::string::npos);
  EXPECT_EQ(t.files.reads, 1) << "no chunk read after the stop";
}

// In each part the log has more rows than one page holds but fewer than two pages do, so one
// prompt comes and the queued Enter answers it.
TEST(TransferListing, HeadingAfterAnAnsweredMore) {
  // ANSI: the heading stays and only the rows below it are blanked.
  ListingDoor ansi;
  ansi.door.caller.line.ansi = true;
  ansi.door.takeCaller();
  ansi.openLog(manyLines(25, "JOHN"));
  ansi.callerTypes("\r");
  const ListingSummary listing =
      listOwnTransfers(ansi.door.context, RequestKind::kAllTransfers, "JOHN");
  std::string sent = ansi.sent();
  EXPECT_EQ(count(sent, "\x1b[2J"), 1u);
  std::string blanking;
  // The rows are blanked from the bottom up, so that the cursor ends on row 4, right below the
  // three heading lines, where "Searching" is written next.
  for (int row = 24; row >= 4; --row) blanking += "\x1b[" + std::to_string(row) + ";1H\x1b[K";
  EXPECT_NE(sent.find(blanking + "Searching"), std::string::npos);
  EXPECT_EQ(listing.rows, 25);
  EXPECT_EQ(ansi.door.terminal.screen().cells().at(1, 1).ch, 'C');  // the local heading stayed

  // A page longer than the local window: the caller's rows are blanked to the
  // page's end, the local status lines are left alone.
  ListingDoor longPage;
  longPage.door.caller.line.ansi = true;
  longPage.door.caller.line.pageLength = 30;
  longPage.door.takeCaller();
  longPage.openLog(manyLines(35, "JOHN"));
  longPage.door.terminal.drawStatusLines();
  const platform::ScreenCells statusLines = longPage.door.terminal.screen().cells();
  longPage.callerTypes("\r");
  listOwnTransfers(longPage.door.context, RequestKind::kAllTransfers, "JOHN");
  // The blanking reaches one row below the page length: row 31 for a page of 30, as row 24 for the
  // page of 23.
  EXPECT_NE(longPage.sent().find("\x1b[31;1H\x1b[K"), std::string::npos);
  for (int col = 1; col <= 80; ++col) {
    EXPECT_EQ(longPage.door.terminal.screen().cells().at(24, col).ch, statusLines.at(24, col).ch);
  }

  // Without ANSI the screen is cleared and the heading drawn anew.
  ListingDoor plain;
  plain.openLog(manyLines(25, "JOHN"));
  plain.callerTypes("\r");
  listOwnTransfers(plain.door.context, RequestKind::kAllTransfers, "JOHN");
  sent = plain.sent();
  // There is one heading for each of the two pages, and the form feed clears the screen both
  // times.
  EXPECT_EQ(count(sent, "\x0c\nCaller Name"), 2u);
  EXPECT_EQ(sent.find("\x1b["), std::string::npos);
}

TEST(TransferLogScanner, ProgressDotsGrowAndShrinkOneStepAChunk) {
  // One step a chunk however fast the chunks come (the steps of a fast scan
  // reach the link gathered, not one write each); the local window ends as
  // the caller's screen does.
  std::string log;
  // Each line is 62 + 2 = 64 bytes, 108,800 in all, and none of them matches the query, so that
  // only the dots are sent.
  for (int i = 0; i < 1700; ++i) log += std::string(62, 'X') + "\r\n";  // 9 chunks
  for (const int64_t msPerChunk : {60, 20, 0}) {
    ListingDoor t;
    t.openLog(log);
    t.clock.msPerLook = msPerChunk;
    // Taken after openLog, so that only the scan's own draws are counted: at most nine, or just
    // the last one when the clock stands still and the 50 ms never pass.
    const int showsBefore = t.fakes.display.shows;
    const ScanSummary scan =
        scanTransferLog(t.door.context, LogQuery{RequestKind::kZippy, "NOPE", 0},
                        [](const LogEntry&) { return true; });
    ASSERT_FALSE(scan.failed);
    // Nine steps for nine chunks: four dots come, four are rubbed out with backspace, blank,
    // backspace, and the ninth step draws the first dot again.
    EXPECT_EQ(t.sent(), "....\b \b\b \b\b \b\b \b.") << msPerChunk;
    // The sysop's screen as last shown: one dot, the cursor after it.
    const platform::ScreenCells& shown = t.fakes.display.shown;
    EXPECT_EQ(shown.at(1, 1).ch, '.') << msPerChunk;
    EXPECT_EQ(shown.at(1, 2).ch, ' ') << msPerChunk;
    EXPECT_EQ(shown.cursorCol, 2) << msPerChunk;
    // Drawn at most once per 50 ms and at the end, not twice a chunk.
    EXPECT_LE(t.fakes.display.shows - showsBefore, msPerChunk == 0 ? 1 : 9) << msPerChunk;
    EXPECT_TRUE(t.door.terminal.held());
  }
}

// A listing that takes every row.
bool anyRow(const LogEntry&) { return true; }

// A failure is reported to the caller and returned as `failed`, except in PPE mode, where RunEnded
// is thrown and no summary comes back.
TEST(TransferLogScanner, ReadErrors) {
  // A line longer than a chunk.
  ListingDoor tooLong;
  tooLong.openLog(std::string(13000, 'A') + "\r\n");
  EXPECT_TRUE(
      scanTransferLog(tooLong.door.context, LogQuery{RequestKind::kZippy, "A", 0}, anyRow).failed);
  EXPECT_NE(tooLong.sent().find("\r\n\x07"
                                "Error: (C:\\PCB\\DOWNLOAD.TXT) file read!\r\n"),
            std::string::npos);
  EXPECT_NE(tooLong.callerLog().find("      Error: (C:\\PCB\\DOWNLOAD.TXT) file read!"),
            std::string::npos);

  // The log became shorter than it was at start-up: a full chunk fails.
  ListingDoor shorter;
  // Ten lines are far shorter than the 20000 bytes given as the length at start-up, so a full
  // chunk cannot be read. This error carries a code and is worded differently from the one above.
  shorter.openLog(manyLines(10, "JOHN"), 20000);
  EXPECT_TRUE(
      scanTransferLog(shorter.door.context, LogQuery{RequestKind::kZippy, "JOHN", 0}, anyRow)
          .failed);
  EXPECT_NE(shorter.sent().find("Error: C:\\PCB\\DOWNLOAD.TXT (Error reading file) (62)"),
            std::string::npos);

  // In PPE mode the session ends.
  ListingDoor ppe;
  ppe.door.settings.ppeMode = true;
  ppe.openLog(std::string(13000, 'A'));
  EXPECT_THROW(scanTransferLog(ppe.door.context, LogQuery{RequestKind::kZippy, "A", 0}, anyRow),
               RunEnded);
}

// Only uploads and downloads count, only when the name stands in the file field, and only when the
// line is well formed and ended. Hence B and C are counted; the line with FILE.ZIP as its user,
// the "(X)" line, D and G are not.
TEST(TransferLogScanner, ProfileConsumer) {
  const std::string log =
      "(D),A,03-04-93,12:30,X.ZIP,Z,0,1\r\n"
      "(U),B,03-04-93,12:31,FILE.ZIP,Z,0,1\r\n"
      "(D),FILE.ZIP,03-04-93,12:32,Y.ZIP,Z,0,1\r\n"
      "(X),E,03-04-93,12:33,FILE.ZIP,Z,0,1\r\n"
      "(D),C,03-05-93,12:34,FILE.ZIP,Z,0,1\r\n"
      "(D),D,03-05-93,1,FILE.ZIP\r\n"  // no transfer line
      "(D),F,03-06-93,12:36,Z.ZIP,Z,0,1\r\n"
      "(D),G,03-07-93,12:37,FILE.ZIP";  // still being written
  struct Seen {
    std::string firstUser, lastUser;
    std::vector<std::string> asked, counted;
  };
  auto scan = [&](int64_t start, const std::string& firstNewUser, Seen& seen) {
    ListingDoor t;
    t.openLog(log);
    ProfileLogConsumer consumer;
    // Without firstUncounted, matching transfers count from `start` on; with it, counting waits
    // until it has returned true.
    if (!firstNewUser.empty()) {
      consumer.firstUncounted = [&](const TransferLine& line) {
        seen.asked.emplace_back(line.user);
        return line.user == firstNewUser;
      };
    }
    consumer.fileTransfer = [&](const TransferLine& line) { seen.counted.emplace_back(line.user); };
    consumer.firstLine = [&](const TransferLine& line) { seen.firstUser = line.user; };
    consumer.lastLine = [&](const TransferLine& line) { seen.lastUser = line.user; };
    int rows = 0;
    const ScanSummary summary = scanTransferLog(
        t.door.context, LogQuery{RequestKind::kProfile, "FILE.ZIP", start},
        [&](const LogEntry&) { return ++rows, true; }, &consumer);
    EXPECT_FALSE(summary.failed);
    EXPECT_EQ(rows, 0);
  };
  Seen whole;
  scan(0, "", whole);
  EXPECT_EQ(whole.firstUser, "A");
  EXPECT_EQ(whole.counted, (std::vector<std::string>{"B", "C"}));
  // The line of G has no line end yet, so F's is the last one, although it is about another file:
  // firstLine and lastLine go by the well-formed lines of the log, not by the file asked for.
  EXPECT_EQ(whole.lastUser, "F");

  // The lines before the first uncounted one do not count; each well-formed
  // line up to it is asked about.
  Seen gated;
  scan(0, "C", gated);
  EXPECT_EQ(gated.asked, (std::vector<std::string>{"A", "B", "FILE.ZIP", "E", "C"}));
  // The line that ends the waiting counts itself, while B came earlier and does not. After it no
  // line is asked about again, which is why F is missing above.
  EXPECT_EQ(gated.counted, std::vector<std::string>{"C"});
  EXPECT_EQ(gated.firstUser, "A");

  Seen never;
  scan(0, "NOBODY", never);
  EXPECT_TRUE(never.counted.empty());
  EXPECT_EQ(never.lastUser, "F");

  // The scan starts at the byte offset of the second line, so the line of A is not seen at all and
  // B's becomes the first.
  Seen resumed;
  scan(static_cast<int64_t>(log.find("(U)")), "", resumed);
  EXPECT_EQ(resumed.firstUser, "B");
  EXPECT_EQ(resumed.counted, (std::vector<std::string>{"B", "C"}));
}

// A name of 13 characters still fits the 14-wide column with one blank; a longer one gives 12
// characters, the mark and a blank. The 52 characters of longName leave 40 for the line below.
TEST(TransferListing, ALongFileNameGoesOnBelowItsRow) {
  ListingDoor t;
  const std::string longName = "My Long Document Name - the second edition of it.pdf";
  t.openLog(logLine("DD", "JOHN", "ABCDEFGHIJKLM") + logLine("DD", "JOHN", longName) +
            logLine("DD", "JOHN", "report-2026-03-final.pdf") +
            logLine("DD", "JOHN", "report-2026-03-draft.pdf"));
  listOwnTransfers(t.door.context, RequestKind::kAllTransfers, "JOHN");
  const std::string sent = t.sent();
  const std::string when = "03-04-93  12:30  Z   0   2400\r\n";
  const std::string mark(1, '\xAF');
  const std::string indent(33, ' ');
  EXPECT_NE(sent.find("Dnld  ABCDEFGHIJKLM " + when), std::string::npos);
  EXPECT_NE(sent.find("Dnld  My Long Docu" + mark + " " + when + indent +
                      "ment Name - the second edition of it.pdf\r\n"),
            std::string::npos);
  // Two names alike in their first 12 characters are told apart below.
  EXPECT_NE(sent.find("Dnld  report-2026-" + mark + " " + when + indent + "03-final.pdf\r\n"),
            std::string::npos);
  EXPECT_NE(sent.find("Dnld  report-2026-" + mark + " " + when + indent + "03-draft.pdf\r\n"),
            std::string::npos);
  // The heading's three lines, one for the name that fits and two for each name that is cut make
  // 10. Lines below a row must be counted too, or the "More?" prompt would come too late.
  EXPECT_EQ(t.door.terminal.linesOnPage(), 3 + 1 + 2 + 2 + 2);
}

TEST(TransferListing, ARowAndTheRestOfItsNameStayOnOnePage) {
  // 19 rows leave the page of 23 room for one line more: the row of three
  // lines comes after the "More?" prompt, below the heading drawn anew.
  ListingDoor t;
  std::string log;
  for (int i = 0; i < 19; ++i) log += logLine("DD", "JOHN", "F" + std::to_string(i) + ".ZIP");
  // These are 64 characters: 12 in the row, then 46 and 6 on lines of their own, three lines in
  // all.
  const std::string longName = std::string(60, 'x') + ".zip";
  log += logLine("DD", "JOHN", longName);
  t.openLog(log);
  t.callerTypes("\r");
  const ListingSummary listing =
      listOwnTransfers(t.door.context, RequestKind::kAllTransfers, "JOHN");
  const std::string sent = t.sent();
  const size_t more = sent.find("More?");
  ASSERT_NE(more, std::string::npos);
  EXPECT_LT(sent.find("F18.ZIP"), more);
  const size_t heading = sent.find("Caller Name", more);
  ASSERT_NE(heading, std::string::npos);
  // The room has to be checked for the whole row before its first line is sent: after 3 + 19 = 22
  // lines one is left, and this row needs three.
  EXPECT_GT(sent.find(std::string(12, 'x') + '\xAF'), heading);
  EXPECT_EQ(listing.rows, 20);
  EXPECT_EQ(t.door.terminal.linesOnPage(), 3 + 3);

  // Stopped there, the row is not shown.
  ListingDoor stopped;
  stopped.openLog(log);
  stopped.callerTypes("N\r");
  const ListingSummary atMore =
      listOwnTransfers(stopped.door.context, RequestKind::kAllTransfers, "JOHN");
  EXPECT_TRUE(atMore.stopped);
  // The row that brought up the prompt is left out of the count when the answer is N, so 19 and
  // not 20.
  EXPECT_EQ(atMore.rows, 19);
  EXPECT_EQ(stopped.sent().find(std::string(12, 'x')), std::string::npos);
}

}  // namespace
}  // namespace korva::door
