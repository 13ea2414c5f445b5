/*
 * Runs zippySearch() over small transfer logs and checks which lines it lists, the count it closes
 * with and what it writes to the caller log. A test opens a log, queues any answers, runs the
 * search and looks through the captured output. The page length matters as well, since pauses
 * depend on how many rows were listed.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/program_exit.h"
#include "door/profile/listing_door.h"
#include "door/profile/profile_commands.h"

namespace korva::door {
namespace {

// Builds n well-formed download lines whose file names are F0, F1 and so on, each followed by the
// text, so every line matches a search for it.
std::string lines(int n, const std::string& text) {
  std::string log;
  for (int i = 0; i < n; ++i)
    log += "DD,CALLER,03-04-93,12:30,F" + std::to_string(i) + text + ",Z,0,1\r\n";
  return log;
}

TEST(ZippySearch, CountLineCentred) {
  ListingDoor t;
  // Lines that hold ABC but are no transfer are not listed.
  t.openLog(lines(3, "ABC") + "DD,JOHN ABC,03-04-93,12:30,ABC.ABC,Z,0,1\r\n" +
            "UU,abc,03-04-93,12:30,x,Z,0,1\r\n" + "DD,JOHN ABC,1,2,ABC.ABC\r\n" +
            "XX,JOHN ABC,03-04-93,12:30,ABC.ABC,Z,0,1\r\n");
  // The five are the three generated lines, the first JOHN ABC line, counted once though it holds
  // the text three times, and the UU line, which has it only as the user's name.
  const ListingSummary listing = zippySearch(t.door.context, "ABC");
  const std::string sent = t.sent();
  // 25 characters: 39 - 12 blanks before it. The text is found in any case.
  EXPECT_NE(sent.find("\r\n" + std::string(27, ' ') + "(5 matches for ABC found)\r\n"),
            std::string::npos);
  EXPECT_NE(sent.find("abc"), std::string::npos);
  EXPECT_EQ(listing.rows, 5);
}

TEST(ZippySearch, ALineDatedAheadOfTomorrowIsNoTransfer) {
  ListingDoor t;  // today is 01-01-1994
  t.openLog(
      "DD,A,01-02-94,12:30,X.ZIP,Z,0,1\r\nDD,B,01-03-94,12:30,X.ZIP,Z,0,1\r\n"
      "DD,C,01-01-60,12:30,X.ZIP,Z,0,1\r\n");
  zippySearch(t.door.context, "X.ZIP");
  const std::string sent = t.sent();
  // Tomorrow, 01-02-94, still counts; the day after and the year 60 do not.
  EXPECT_NE(sent.find("(1 matches for X.ZIP found)"), std::string::npos) << sent;
  EXPECT_EQ(sent.find("01-03-94"), std::string::npos);
}

TEST(ZippySearch, TrailingDotAndCallerLog) {
  // A dot at the end is dropped from the search when it is the only one: F1. finds both AF1B and
  // XF1.Z. F.1. keeps its dots and finds nothing. The caller log shows the text as typed.
  struct Case {
    std::string typed;
    int logMode;
    std::string summary;
    std::string logged;
  } cases[] = {
      {"F1.", 2, "(2 matches for F1 found)", "      Zippy scan for (F1.)"},
      {"F1.Z", 1, "(1 matches for F1.Z found)", ""},
      {"F.1.", 2, "No matches for F.1. were found...", "      Zippy scan for (F.1.)"},
  };
  for (const auto& c : cases) {
    ListingDoor t;
    t.door.settings.config.profileLogMode = c.logMode;
    // The modes are derived from the configuration, so they are worked out again after the log
    // mode changes.
    t.door.settings.modes = doorModesOf(t.door.settings.config);
    t.openLog("DD,A,03-04-93,12:30,AF1B,Z,0,1\r\nDD,B,03-04-93,12:30,XF1.Z,Z,0,1\r\n");
    zippySearch(t.door.context, c.typed);
    EXPECT_NE(t.sent().find(c.summary), std::string::npos) << c.typed;
    const std::string log = t.callerLog();
    EXPECT_EQ(log.substr(0, c.logged.size()), c.logged) << c.typed;
    // Where nothing should be logged, the comparison above holds for any log, and only this size
    // check proves it empty.
    EXPECT_EQ(log.size(), c.logged.empty() ? 0u : 64u) << c.typed;
  }
}

TEST(ZippySearch, NearlyFullPagePausesBeforeTheCount) {
  // 17 and 20 rows leave the page at 20 and 23, on either side of the range that pauses.
  for (int rows : {17, 18, 19, 20}) {
    ListingDoor t;
    t.openLog(lines(rows, "X"));
    t.callerTypes("\r");
    zippySearch(t.door.context, "X");
    const std::string sent = t.sent();
    const bool paused = sent.find("Press (Enter) to continue? ") != std::string::npos;
    // The heading takes 3 lines, so 18 and 19 rows leave the page at 21 and 22.
    EXPECT_EQ(paused, rows == 18 || rows == 19) << rows;
    EXPECT_NE(sent.find("matches for X found)"), std::string::npos) << rows;
  }
}

TEST(ZippySearch, StoppedSearchShowsNoCount) {
  ListingDoor t;
  t.openLog(lines(40, "X"));
  t.callerTypes("N\r");
  zippySearch(t.door.context, "X");
  EXPECT_EQ(t.sent().find("matches for"), std::string::npos);
}

TEST(ZippySearch, NoHitInPpeModeEndsTheSession) {
  ListingDoor t;
  t.door.settings.ppeMode = true;
  t.openLog(lines(2, "X"));
  t.callerTypes("\r");
  // The message and the pause come before the exception, so the output can still be checked
  // afterwards.
  EXPECT_THROW(zippySearch(t.door.context, "NOPE"), RunEnded);
  EXPECT_NE(t.sent().find("No matches for NOPE were found...\r\n"), std::string::npos);
}

}  // namespace
}  // namespace korva::door
