/*
 * Checks what printLine does between lines: with paging on it counts lines and asks the More
 * prompt, in non-stop mode it polls for keys that stop or hold the display. Both share the flags
 * and the line count in door.out, and an answer to the prompt can switch from one mode to the
 * other. Caller input is queued on tp.link before printing, since printLine reads it before it
 * returns. Timed events during a pause are planned on tp.waiter.
 */
#include <gtest/gtest.h>

#include "door/io/caller_output.h"
#include "door/io_fixture.h"

namespace korva::door {
namespace {

// The minutes are the session time the fixture leaves the caller, so tests that look for the whole
// prompt rely on that time staying the same.
const std::string kPrompt = "(61 min. left) (H)elp, More? ";

class PagingTest : public DoorIoTest {
 protected:
  PagingTest() { door.out.pagingOn = true; }

  // Prints `n` counted lines in colour 2; the last one leaves its colour as
  // the one to restore.
  void printLines(int n) {
    for (int i = 0; i < n; ++i) {
      setOutput(door, 2, false, "line " + std::to_string(i + 1));
      printLine(door);
    }
  }
  // The search goes on one character after the start of a hit, so overlapping matches count too:
  // "aa" is found twice in "aaa".
  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

TEST_F(PagingTest, PromptComesAfterTheTwentyThirdCountedLine) {
  tp.link.receive("\r");
  // 22 lines leave the page one short of full; the next one brings the prompt, which takes the
  // answer queued above.
  printLines(22);
  EXPECT_EQ(count(sent(), "More?"), 0);
  printLines(1);
  const std::string bytes = sent();
  const size_t prompt = bytes.find(ansiEsc("[1;33;40m") + kPrompt + ansiEsc("[37;0m"));
  ASSERT_NE(prompt, std::string::npos) << bytes;
  EXPECT_GT(prompt, bytes.find("line 1\r\n"));
  // The answer's line end, then the interrupted colour again.
  EXPECT_EQ(bytes.substr(bytes.size() - 10), ansiEsc("[0;32;40m"));
  // The answer opens a fresh page, so the count starts again at 0 and nothing of the typed answer
  // is left behind.
  EXPECT_EQ(door.out.lineCount, 0);
  EXPECT_EQ(door.out.outMode, 0);
  EXPECT_EQ(door.out.inputFirstChars, "");
}

TEST_F(PagingTest, EachAnswerDecidesHowTheDisplayGoesOn) {
  struct Case {
    std::string typed;
    bool stop;
    bool nonStop;
    bool paging;
    bool answered;
  };
  const Case cases[] = {
      {"\r", false, false, true, true},    {"Y\r", false, false, true, true},
      {"ys\r", false, false, true, true},  {"N\r", true, false, true, true},
      {"NS\r", false, true, false, false}, {"ns\r", false, true, false, false},
      {"NY\r", true, false, true, true},
  };
  for (const Case& c : cases) {
    // The cases share one door, and an answer such as NS turns paging off, so the flags are set
    // again for each round.
    door.out.pagingOn = true;
    door.out.nonStopMode = false;
    door.out.stopOutput = false;
    door.out.moreAnswered = false;
    // With 22 lines counted, the single line printed below is the 23rd and brings the prompt.
    door.out.lineCount = 22;
    door.session.pauseBeforeMenu = true;
    tp.link.receive(c.typed);
    printLines(1);
    EXPECT_EQ(door.out.stopOutput, c.stop) << c.typed;
    EXPECT_EQ(door.out.nonStopMode, c.nonStop) << c.typed;
    EXPECT_EQ(door.out.pagingOn, c.paging) << c.typed;
    EXPECT_EQ(door.out.moreAnswered, c.answered) << c.typed;
    // The flag starts out true, so this shows that an answer which stops the display clears it and
    // that the others leave it alone.
    EXPECT_EQ(door.session.pauseBeforeMenu, !c.stop) << c.typed;
    EXPECT_EQ(door.out.lineCount, 0);
    EXPECT_TRUE(tp.link.incoming.empty()) << c.typed;
  }
}

TEST_F(PagingTest, PromptTakesTwoCharactersStartingWithYHOrN) {
  door.out.lineCount = 22;
  // "x" and "q" are refused as first characters, "y" is taken, "S" fills the second place and the
  // next "S" is dropped. The echo keeps the typed case, "yS", while inputText holds "YS".
  tp.link.receive("xqySS\r");
  printLines(1);
  EXPECT_EQ(door.out.inputText, "YS");
  const std::string bytes = sent();
  EXPECT_NE(bytes.find(kPrompt + ansiEsc("[37;0m") + "yS" + ansiEsc("[0;37;40m") + "\r\n"),
            std::string::npos)
      << bytes;
}

TEST_F(PagingTest, HelpShowsFourLinesAndAsksAgain) {
  door.out.lineCount = 22;
  // Both answers are queued at once: H brings the help and a second prompt, which then takes the
  // Y.
  tp.link.receive("H\rY\r");
  printLines(1);
  const std::string bytes = sent();
  EXPECT_TRUE(door.out.moreHelpShown);
  EXPECT_EQ(count(bytes, kPrompt), 2);
  for (const char* line :
       {"    (Enter) continues on with display", "    (Y) yes, continue on with display",
        "    (N) no, stop displaying this text",
        "    (NS) continue display in non-stop mode (CTRL-K or CTRL-X to stop)"}) {
    EXPECT_NE(bytes.find(ansiEsc("[1;36;40m") + line + "\r\n"), std::string::npos) << line;
  }
  EXPECT_LT(bytes.find("(NS) continue"), bytes.rfind(kPrompt));
  EXPECT_FALSE(door.out.stopOutput);
}

TEST_F(PagingTest, UncountedLinesDoNotFillThePage) {
  door.out.noLineCount = true;
  printLines(40);
  EXPECT_EQ(count(sent(), "More?"), 0);
  door.out.noLineCount = false;
  // The count is already past the page here: it goes from 5 to 6 against a length of 3, so a check
  // for equality would miss the prompt.
  door.session.pageLength = 3;
  door.out.lineCount = 5;  // a listing's header taller than the page
  tp.link.receive("\r");
  printLines(1);
  EXPECT_EQ(count(sent(), "More?"), 1);
}

TEST_F(PagingTest, OneLinePagesPromptOncePerLine) {
  door.session.pageLength = 1;
  tp.link.receive("\r\rN\r");
  printLines(3);
  EXPECT_EQ(count(sent(), "More?"), 3);
  EXPECT_TRUE(door.out.stopOutput);
}

class NonStopTest : public PagingTest {
 protected:
  // This is the state the NS answer leaves behind: paging off and non-stop mode on.
  NonStopTest() {
    door.out.pagingOn = false;
    door.out.nonStopMode = true;
  }
};

TEST_F(NonStopTest, StopKeysEndTheDisplay) {
  // These are CTRL-K and CTRL-X, the two keys the help text names.
  for (char key : {'\x0b', '\x18'}) {
    door.out.nonStopMode = true;
    door.out.stopOutput = false;
    // Starts out false so that the true below can only come from the stop key. The N answer at the
    // prompt does the opposite and clears this flag.
    door.session.pauseBeforeMenu = false;
    tp.link.receive(std::string(1, key));
    printLines(1);
    EXPECT_TRUE(door.out.stopOutput);
    EXPECT_FALSE(door.out.nonStopMode);
    EXPECT_TRUE(door.session.pauseBeforeMenu);
  }
}

TEST_F(NonStopTest, OtherKeysAreTakenOnePerLineAndDropped) {
  // One printed line takes "a" and the local key and leaves "b" for the next line.
  tp.link.receive("ab");
  tp.keyboard.press(-67);  // F9 is not a sysop key here
  printLines(1);
  EXPECT_EQ(tp.link.incoming.size(), 1u);  // the caller's byte won over the local key
  EXPECT_TRUE(tp.keyboard.keys.empty());
  EXPECT_NE(door.session.displayOn, 0);
  EXPECT_TRUE(door.out.nonStopMode);
  EXPECT_FALSE(door.out.stopOutput);
}

TEST_F(NonStopTest, CtrlSHoldsOutputAtMostTwoMinutes) {
  // 0x13 is CTRL-S. No further key follows, so the time limit has to end the pause.
  tp.link.receive("\x13");
  const int32_t start = secondsNow();
  printLines(1);
  EXPECT_GE(secondsNow() - start, 120);
  EXPECT_LE(secondsNow() - start, 122);
  // The corner cell is blank again after the pause; while the pause lasts it shows an S.
  EXPECT_EQ(screenText(25, 80, 80), " ");
  EXPECT_EQ(attrAt(25, 80), 0x70);
}

TEST_F(NonStopTest, APauseOverMidnightStillEnds) {
  // Two minutes from 23:59:30 end at 00:01:30. In seconds of the day that is 86370 + 120 = 86490,
  // a value the clock never reaches because it falls back to 0 at midnight.
  tp.clock.setTime(23, 59, 30);
  door.console.sessionStartSeconds = 23 * 3600;
  // 82800 + 7200 = 90000, which is 01:00 the next day, so the session outlasts the pause.
  door.session.sessionEndSeconds = 23 * 3600 + 7200;
  tp.link.receive("\x13");
  // Should the pause never end, the carrier drops and the run ends instead.
  tp.waiter.at(300'000, [&] { tp.link.lost = true; });
  EXPECT_FALSE(endsRun([&] { printLines(1); }));
  EXPECT_EQ(tp.clock.now().hour, 0);
  EXPECT_EQ(tp.clock.now().minute, 1);
}

TEST_F(NonStopTest, AKeyEndsThePauseTwoSecondsLater) {
  tp.link.receive("\x13");
  int indicatorAttr = 0;
  char indicator = 0;
  // Runs 30 seconds into the pause, the time to copy the indicator: the cell is blank again once
  // printLine returns.
  tp.waiter.at(30'000, [&] {
    indicator = static_cast<char>(door.screen.cells().at(25, 80).ch);
    indicatorAttr = door.screen.cells().at(25, 80).attr;
    tp.link.receive("x");
  });
  const int32_t start = secondsNow();
  printLines(1);
  EXPECT_EQ(indicator, 'S');
  EXPECT_EQ(indicatorAttr, 0xF0);
  // 30 seconds until the key plus the 2 after it make 32, with one more allowed for the clock's
  // whole seconds.
  EXPECT_GE(secondsNow() - start, 32);
  EXPECT_LE(secondsNow() - start, 33);
  EXPECT_TRUE(tp.link.incoming.empty());
  EXPECT_TRUE(door.out.nonStopMode);
}

TEST_F(NonStopTest, CarrierLossDuringThePauseEndsTheRun) {
  tp.link.receive("\x13");
  tp.waiter.at(5'000, [&] { tp.link.lost = true; });
  EXPECT_TRUE(endsRun([&] { printLines(1); }));
  EXPECT_FALSE(door.out.nonStopMode);
  // The carrier drops after 5 seconds, so the run has to end then and not wait for the two-minute
  // limit.
  EXPECT_LT(secondsNow(), 12 * 3600 + 10);
}

}  // namespace
}  // namespace korva::door
