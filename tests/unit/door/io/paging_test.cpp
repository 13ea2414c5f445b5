#include <gtest/gtest.h>

#include "door/io/terminal_fixture.h"

namespace korva::door {
namespace {

const std::string kPrompt = "(61 min. left) (H)elp, More? ";

class PagingTest : public TerminalTest {
 protected:
  PagingTest() { terminal.startPaging(); }

  // Prints `n` counted lines in colour 2; the last one leaves its colour as
  // the one to restore.
  void printLines(int n) {
    for (int i = 0; i < n; ++i) {
      terminal.print(Style{PcColor::kGreen, false}, "line " + std::to_string(i + 1));
    }
  }
  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  // Whether a page of lines brings up the prompt: paging goes on.
  bool pagesOn() {
    tp.link.receive("\r");
    printLines(setup.line.pageLength);
    const bool prompted = count(sent(), "More?") > 0;
    tp.link.incoming.clear();
    return prompted;
  }
};

TEST_F(PagingTest, PromptComesAfterTheTwentyThirdCountedLine) {
  tp.link.receive("\r");
  printLines(22);
  EXPECT_EQ(count(sent(), "More?"), 0);
  printLines(1);
  const std::string bytes = sent();
  const size_t prompt = bytes.find(ansiEsc("[1;33;40m") + kPrompt + ansiEsc("[37;0m"));
  ASSERT_NE(prompt, std::string::npos) << bytes;
  EXPECT_GT(prompt, bytes.find("line 1\r\n"));
  // The answer's line end, then the interrupted colour again.
  EXPECT_EQ(bytes.substr(bytes.size() - 10), ansiEsc("[0;32;40m"));
  EXPECT_EQ(terminal.linesOnPage(), 0);
}

TEST_F(PagingTest, EachAnswerDecidesHowTheDisplayGoesOn) {
  struct Case {
    std::string typed;
    bool stop;
    bool paging;
    bool answered;
  };
  const Case cases[] = {
      {"\r", false, true, true},  {"Y\r", false, true, true},    {"ys\r", false, true, true},
      {"N\r", true, true, true},  {"NS\r", false, false, false}, {"ns\r", false, false, false},
      {"NY\r", true, true, true},
  };
  for (const Case& c : cases) {
    terminal.resetPaging();
    terminal.startPaging();
    terminal.setLinesOnPage(22);
    terminal.holdForReading();
    tp.link.receive(c.typed);
    printLines(1);
    EXPECT_EQ(terminal.takeStopRequest(), c.stop) << c.typed;
    EXPECT_EQ(terminal.moreAnswered(), c.answered) << c.typed;
    // "N": the caller has read enough, the menu need not wait for him.
    EXPECT_EQ(terminal.held(), !c.stop) << c.typed;
    EXPECT_EQ(terminal.linesOnPage(), 0);
    EXPECT_TRUE(tp.link.incoming.empty()) << c.typed;
    sent();
    EXPECT_EQ(pagesOn(), c.paging) << c.typed;
  }
}

TEST_F(PagingTest, PromptTakesTwoCharactersStartingWithYHOrN) {
  terminal.setLinesOnPage(22);
  tp.link.receive("xqySS\r");
  printLines(1);
  const std::string bytes = sent();
  EXPECT_NE(bytes.find(kPrompt + ansiEsc("[37;0m") + "yS" + ansiEsc("[0;37;40m") + "\r\n"),
            std::string::npos)
      << bytes;
  EXPECT_TRUE(tp.link.incoming.empty());
  EXPECT_FALSE(terminal.takeStopRequest());  // "YS" goes on
}

TEST_F(PagingTest, HelpShowsFourLinesAndAsksAgain) {
  terminal.setLinesOnPage(22);
  tp.link.receive("H\rY\r");
  printLines(1);
  const std::string bytes = sent();
  EXPECT_TRUE(terminal.moreHelpShown());
  EXPECT_EQ(count(bytes, kPrompt), 2);
  for (const char* line :
       {"    (Enter) continues on with display", "    (Y) yes, continue on with display",
        "    (N) no, stop displaying this text",
        "    (NS) continue display in non-stop mode (CTRL-K or CTRL-X to stop)"}) {
    EXPECT_NE(bytes.find(ansiEsc("[1;36;40m") + line + "\r\n"), std::string::npos) << line;
  }
  EXPECT_LT(bytes.find("(NS) continue"), bytes.rfind(kPrompt));
  EXPECT_FALSE(terminal.takeStopRequest());
}

TEST_F(PagingTest, UncountedLinesDoNotFillThePage) {
  for (int i = 0; i < 40; ++i) terminal.printUncounted(kPlainStyle, "piece", LineEnd::kStay);
  EXPECT_EQ(count(sent(), "More?"), 0);
  setup.line.pageLength = 3;
  takeSetup();
  terminal.setLinesOnPage(5);  // a listing's header taller than the page
  tp.link.receive("\r");
  printLines(1);
  EXPECT_EQ(count(sent(), "More?"), 1);
}

TEST_F(PagingTest, OneLinePagesPromptOncePerLine) {
  setup.line.pageLength = 1;
  takeSetup();
  tp.link.receive("\r\rN\r");
  printLines(3);
  EXPECT_EQ(count(sent(), "More?"), 3);
  EXPECT_TRUE(terminal.takeStopRequest());
}

// Non-stop mode, as the caller's "NS" at a "More?" prompt turns it on.
class NonStopTest : public PagingTest {
 protected:
  NonStopTest() { enterNonStop(); }
  void enterNonStop() {
    terminal.startPaging();
    terminal.setLinesOnPage(22);
    tp.link.receive("NS\r");
    printLines(1);
    sent();
  }
};

TEST_F(NonStopTest, StopKeysEndTheDisplay) {
  for (char key : {'\x0b', '\x18'}) {
    enterNonStop();
    terminal.releaseHold();
    tp.link.receive(std::string(1, key));
    printLines(1);
    EXPECT_TRUE(terminal.takeStopRequest());
    // The output ran past the caller: the menu waits for him.
    EXPECT_TRUE(terminal.held());
    // Non-stop mode is over: a line takes no key any more.
    tp.link.receive("x");
    printLines(1);
    EXPECT_EQ(tp.link.incoming.size(), 1u);
    tp.link.incoming.clear();
  }
}

TEST_F(NonStopTest, OtherKeysAreTakenOnePerLineAndDropped) {
  tp.link.receive("ab");
  tp.keyboard.press(-67);  // F9 is not a sysop key here
  printLines(1);
  EXPECT_EQ(tp.link.incoming.size(), 1u);  // the caller's byte won over the local key
  EXPECT_TRUE(tp.keyboard.keys.empty());
  EXPECT_TRUE(terminal.flags().displayOn);
  EXPECT_FALSE(terminal.takeStopRequest());
  printLines(1);
  EXPECT_TRUE(tp.link.incoming.empty());  // still non-stop: the next line took the next byte
}

TEST_F(NonStopTest, CtrlSHoldsOutputAtMostTwoMinutes) {
  tp.link.receive("\x13");
  const int32_t start = secondsNow();
  printLines(1);
  EXPECT_GE(secondsNow() - start, 120);
  EXPECT_LE(secondsNow() - start, 122);
  EXPECT_EQ(screenText(25, 80, 80), " ");
  EXPECT_EQ(attrAt(25, 80), 0x70);
}

TEST_F(NonStopTest, APauseOverMidnightStillEnds) {
  tp.clock.setTime(23, 0, 0);
  terminal.startClock(120);
  tp.clock.setTime(23, 59, 30);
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
  tp.waiter.at(30'000, [&] {
    indicator = static_cast<char>(terminal.screen().cells().at(25, 80).ch);
    indicatorAttr = terminal.screen().cells().at(25, 80).attr;
    tp.link.receive("x");
  });
  const int32_t start = secondsNow();
  printLines(1);
  EXPECT_EQ(indicator, 'S');
  EXPECT_EQ(indicatorAttr, 0xF0);
  EXPECT_GE(secondsNow() - start, 32);
  EXPECT_LE(secondsNow() - start, 33);
  EXPECT_TRUE(tp.link.incoming.empty());
  // Still non-stop: the next line takes the next byte.
  tp.link.receive("y");
  printLines(1);
  EXPECT_TRUE(tp.link.incoming.empty());
}

TEST_F(NonStopTest, CarrierLossDuringThePauseEndsTheRun) {
  tp.link.receive("\x13");
  tp.waiter.at(5'000, [&] { tp.link.lost = true; });
  EXPECT_TRUE(endsRun([&] { printLines(1); }));
  EXPECT_EQ(ends.ended, RunEnd::kHangUp);
  EXPECT_LT(secondsNow(), 12 * 3600 + 10);
}

}  // namespace
}  // namespace korva::door
