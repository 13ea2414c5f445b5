/*
 * Asks questions through the whole terminal, with a fake link, keyboard, clock and waiter, and
 * checks the answer, the bytes sent and the local screen. Input is queued before ask is called, or
 * scheduled with the waiter to arrive while ask waits. Runs that must end do so by an exception,
 * which endsRun catches, and the recorded end tells why. The tests go from plain editing through
 * scrolling answers to time-outs, hang-ups and the clock.
 */
#include <gtest/gtest.h>

#include "door/io/terminal_fixture.h"

namespace korva::door {
namespace {

using LineInputTest = TerminalTest;

TEST_F(LineInputTest, EditsFiltersAndUpperCases) {
  struct Case {
    std::string typed;
    int maxLength;
    std::string firstChars;
    std::string expected;
  };
  // In "x\bsx" the erased x makes s the first character again, so it is checked against the list
  // anew. The byte \x82 passes unchanged, as upper-casing touches just the ASCII letters here.
  const Case cases[] = {
      {"abc\r", 12, "", "ABC"},
      {"ab\bc\r", 12, "", "AC"},
      {"ab\x7f"
       "c\r",
       12, "", "AC"},
      {"\b\bx\r", 12, "", "X"},
      {"abc\x1bxy\r", 12, "", "XY"},
      {"abcdef\r", 4, "", "ABCD"},
      {"a\x01\tb\r", 12, "", "AB"},
      {"q l?\r", 4, "LYZSH?PXFTU", "L?"},
      {"x\bsx\r", 4, "LYZSH?PXFTU", "SX"},
      {"\r", 4, "LYZ", ""},
      {"\x82z\r", 12, "", "\x82Z"},
  };
  for (const Case& c : cases) {
    tp.link.receive(c.typed);
    EXPECT_EQ(terminal.ask(Field{c.maxLength, c.firstChars}), c.expected) << c.typed;
  }
}

TEST_F(LineInputTest, EchoAndErasureReachBothScreens) {
  setup.input.localAttribute = 0x0B;
  takeSetup();
  tp.link.receive("abc\b");
  // A second later d and Escape come from the local keyboard and e from the link. Escape must
  // erase d, b and a, whichever side typed them, hence three erasures before the e.
  tp.waiter.at(1'000, [&] {
    tp.keyboard.type("d\x1b");
    tp.link.receive("e\r");
  });
  EXPECT_EQ(terminal.ask(Field{}), "E");
  EXPECT_EQ(sent(), "abc\b \bd\b \b\b \b\b \be" + ansiEsc("[0;37;40m") + "\r\n");
  EXPECT_EQ(screenText(1, 1, 4), "e   ");
  EXPECT_EQ(attrAt(1, 1), 0x0B);
  // The erased cells go back to the ordinary attribute; only the typed character keeps the input
  // colour.
  EXPECT_EQ(attrAt(1, 2), 0x07);
  EXPECT_EQ(terminal.screen().cursorRow(), 2);
}

TEST_F(LineInputTest, PasswordEchoShowsDots) {
  tp.link.receive("pw\r");
  EXPECT_EQ(terminal.ask(Field{12, "", false, true}), "PW");
  EXPECT_EQ(sent().substr(0, 2), "..");
  EXPECT_EQ(screenText(1, 1, 3), ".. ");
}

TEST_F(LineInputTest, EnterErasesTheAnswerBelowAHeading) {
  terminal.startHeading();
  tp.link.receive("y\r");
  terminal.ask(Field{});
  // Below a heading Enter returns to the start of the line and clears it, so the cursor stays on
  // row 1. After resetPaging it ends the line as usual.
  EXPECT_EQ(sent(), "y\r" + ansiEsc("[K"));
  EXPECT_EQ(terminal.screen().cursorRow(), 1);
  terminal.resetPaging();
  tp.link.receive("y\r");
  terminal.ask(Field{});
  EXPECT_EQ(sent(), "y" + ansiEsc("[0;37;40m") + "\r\n");
}

// The file-name prompt's field: 12 wide as ever, an answer of up to 255
// bytes in the case typed, after a prompt of 44 columns.
constexpr Field kNameField{255, "", true, false, true, 12, 45};

TEST_F(LineInputTest, AnAnswerOfTwelveSendsWhatATwelveFieldSends) {
  tp.link.receive("game-000.zip\r");
  EXPECT_EQ(terminal.ask(Field{12, "", true}), "GAME-000.ZIP");
  // Each call of sent gives just the bytes since the call before, so the two answers can be
  // compared byte for byte.
  const std::string twelve = sent();
  tp.link.receive("game-000.zip\r");
  EXPECT_EQ(terminal.ask(kNameField), "game-000.zip");
  EXPECT_EQ(sent(), twelve);
}

TEST_F(LineInputTest, ALongAnswerRunsPastTheBracketsAndScrollsAtTheLineEnd) {
  // The prompt fills 44 columns, the opening bracket takes column 45 and the answer starts at 46.
  terminal.print(kPlainStyle, std::string(44, 'P'), LineEnd::kStay);
  sent();
  // 34 columns from column 46 to 79: the 35th key moves the view by half.
  const std::string name = "linux-kernel-6.1.tar.gz and more of it: forty";
  tp.link.receive(name.substr(0, 34));
  // Sent on its own, the 35th key is the one that must cause the move.
  tp.link.receive(name.substr(34, 1));
  tp.link.receive("\r");
  EXPECT_EQ(terminal.ask(kNameField), name.substr(0, 35));
  const std::string echoed = sent();
  const std::string box = "\x1b[1;33m(" + std::string(12, ' ') + ")\x1b[13D" + ansiEsc("[37;0m");
  ASSERT_EQ(echoed.substr(0, box.size()), box);
  const std::string after = echoed.substr(box.size());
  const std::string tail = name.substr(19, 16);  // "<" and 16: half the width
  // The bytes are the 34 echoed characters, 34 steps back, the new view of 17 columns, 17 blanks
  // over the rest of the old one and 17 steps back.
  EXPECT_EQ(after.substr(0, 34 + 34 + 17 + 17 + 17), name.substr(0, 34) + std::string(34, '\b') +
                                                         "<" + tail + std::string(17, ' ') +
                                                         std::string(17, '\b'));
  // The local screen shows the same.
  EXPECT_EQ(screenText(1, 46, 62), "<" + tail);

  // Erasing the last visible character brings the whole answer back as far
  // as it fits.
  terminal.print(kPlainStyle, "", LineEnd::kNewLine);
  terminal.print(kPlainStyle, std::string(44, 'P'), LineEnd::kStay);
  sent();
  // Sixteen backspaces remove all 16 characters visible after the "<", leaving the first 19. The
  // text is on row 3 because Enter and the empty line each moved down one.
  tp.link.receive(name.substr(0, 35) + std::string(16, '\b') + "\r");
  EXPECT_EQ(terminal.ask(kNameField), name.substr(0, 19));
  EXPECT_EQ(screenText(3, 46, 80), name.substr(0, 19) + std::string(16, ' '));
}

TEST_F(LineInputTest, EscapeClearsAScrolledAnswer) {
  terminal.print(kPlainStyle, std::string(44, 'P'), LineEnd::kStay);
  tp.link.receive(std::string(60, 'x') + "\x1b" + "ok\r");
  EXPECT_EQ(terminal.ask(kNameField), "ok");
  // The 60 characters also overwrote the closing bracket, so everything after "ok" has to be blank
  // up to column 80.
  EXPECT_EQ(screenText(1, 46, 80), "ok" + std::string(33, ' '));
}

TEST_F(LineInputTest, TheAnswerStopsAtItsLongest) {
  terminal.print(kPlainStyle, std::string(44, 'P'), LineEnd::kStay);
  // The 45 characters beyond the limit are dropped, but the Enter after them still counts.
  tp.link.receive(std::string(300, 'n') + "\r");
  EXPECT_EQ(terminal.ask(kNameField), std::string(255, 'n'));
}

TEST_F(LineInputTest, SysopKeysAreNotTyped) {
  tp.keyboard.press(-62);  // F4
  tp.keyboard.type("a\r");
  EXPECT_EQ(terminal.ask(Field{}), "A");
  // The function key sets its flag during the question and leaves no trace in the answer.
  EXPECT_TRUE(terminal.flags().pageBell);
}

TEST_F(LineInputTest, KeyboardTimeOutEndsTheSessionFromTheStartOfInput) {
  // Typing does not move the deadline; only Enter would.
  for (int s = 10; s < 200; s += 10) tp.waiter.at(s * 1000, [&] { tp.link.receive("a"); });
  // The limit is three minutes, so the end is due after 180 seconds; two more are allowed for the
  // steps of the wait.
  const int32_t start = secondsNow();
  EXPECT_TRUE(endsRun([&] { terminal.ask(Field{}); }));
  EXPECT_EQ(ends.ended, RunEnd::kKeyboardTimedOut);
  EXPECT_GE(secondsNow() - start, 180);
  EXPECT_LE(secondsNow() - start, 182);
  const std::string bytes = sent();
  // The caller is given a new line first.
  EXPECT_TRUE(bytes.ends_with(ansiEsc("[0;37;40m") + "\r\n")) << bytes;
  EXPECT_GT(tp.waiter.waits, 0);
}

TEST_F(LineInputTest, UtilityModeHasNoTimeOutAndNoEndOfTime) {
  setup.line.utilityMode = true;
  takeSetup();
  terminal.startClock(1);
  // The key comes after ten minutes, past both the one minute on the clock and the three-minute
  // keyboard limit.
  tp.waiter.at(600'000, [&] { tp.keyboard.type("z\r"); });
  std::string answer;
  EXPECT_FALSE(endsRun([&] { answer = terminal.ask(Field{}); }));
  EXPECT_EQ(answer, "Z");
}

// Keys typed before the keyboard went are still answers; after them a
// local session has nobody to ask, while a remote caller goes on.
TEST_F(LineInputTest, AnEndedKeyboardEndsALocalSessionAtItsQuestion) {
  tp.keyboard.type("a\r");
  tp.keyboard.unplugged = true;
  // With the keyboard gone, the second question is answered from the link.
  tp.waiter.at(5'000, [&] { tp.link.receive("r\r"); });
  EXPECT_EQ(terminal.ask(Field{}), "A");
  EXPECT_EQ(terminal.ask(Field{}), "R");

  setup.line.remote = false;
  setup.line.utilityMode = true;
  takeSetup();
  // The count is taken first because the question before this one did wait.
  const int waitsBefore = tp.waiter.waits;
  EXPECT_TRUE(endsRun([&] { terminal.ask(Field{}); }));
  EXPECT_EQ(tp.waiter.waits, waitsBefore);  // it ends at once, waiting for nobody
  EXPECT_EQ(ends.ended, RunEnd::kFailed);
  EXPECT_EQ(ends.status, kExitUsage);
  EXPECT_EQ(tp.system.failures,
            std::vector<std::string>{"korva: no keyboard for the local session: run it on a "
                                     "terminal, or name one in KORVA_CONSOLE"});
}

TEST_F(LineInputTest, CarrierLossAtThePromptAbortsWithoutAWord) {
  tp.waiter.at(5'000, [&] { tp.link.lost = true; });
  EXPECT_TRUE(endsRun([&] { terminal.ask(Field{}); }));
  EXPECT_EQ(ends.ended, RunEnd::kHangUp);
  // The run starts at 12:00:00 and the carrier goes after five seconds, so the loss must be
  // noticed within about one second.
  EXPECT_LE(secondsNow() - 12 * 3600, 6);
  EXPECT_EQ(sent(), "");
}

// Links notice a hang-up when they read; after that nothing wakes a wait.
struct HangsUpOnRead : test::FakeLink {
  // Bytes already received are still handed over; the carrier drops only once nothing is left to
  // read.
  bool dataWaiting() override {
    if (FakeLink::dataWaiting()) return true;
    lost = true;
    return false;
  }
};

TEST_F(LineInputTest, HangUpSeenWhileReadingEndsTheRunWithoutWaiting) {
  HangsUpOnRead link;
  link.isOpen = true;
  // This terminal shares the test's other doubles but has its own link, so the waiter's count
  // still shows whether it waited.
  platform::Platform withLink{tp.files, tp.clock,   tp.display, tp.keyboard,
                              link,     tp.printer, tp.system,  tp.waiter};
  CallerTerminal other(withLink);
  other.setUp(setup);
  other.startClock(60);
  EXPECT_TRUE(endsRun([&] { other.ask(Field{}); }));
  EXPECT_EQ(tp.waiter.waits, 0);
  // A Ctrl-S pause in non-stop mode.
  link.isOpen = true;
  link.lost = false;
  other.startPaging();
  other.setLinesOnPage(22);
  // With 22 of 23 lines counted, printing reaches the page prompt, NS and Enter answer it, and
  // Ctrl-S then pauses the output. The link is empty by that time, so the pause meets the hang-up.
  link.receive("NS\r\x13");
  EXPECT_TRUE(endsRun([&] {
    other.print(kPlainStyle, "line");
    other.print(kPlainStyle, "line");
  }));
  EXPECT_EQ(ends.ended, RunEnd::kHangUp);
  EXPECT_EQ(tp.waiter.waits, 0);
}

TEST_F(LineInputTest, EndOfTheCallersTimeAborts) {
  tp.clock.setTime(11, 59, 30);
  terminal.startClock(1);  // to 12:00:30
  tp.clock.setTime(12, 0, 0);
  EXPECT_TRUE(endsRun([&] { terminal.ask(Field{}); }));
  EXPECT_EQ(ends.ended, RunEnd::kTimeUsedUp);
  // The end of time is 12:00:30 and has to be passed, not just reached, so the run ends at second
  // 31 or 32.
  EXPECT_GE(secondsNow() - 12 * 3600, 31);
  EXPECT_LE(secondsNow() - 12 * 3600, 32);
}

TEST_F(LineInputTest, MidnightKeepsTheTimeLeftAndTheTimeOut) {
  tp.clock.setTime(23, 0, 0);
  terminal.startClock(120);  // to 01:00 next day
  tp.clock.setTime(23, 59, 0);
  int minutesAfterMidnight = 0;
  // Ninety seconds after 23:59:00 it is 00:00:30 and 59 and a half minutes are left. The text
  // gives the whole minutes plus one, so 60.
  tp.waiter.at(90'000,
               [&] { minutesAfterMidnight = std::stoi(terminal.clock().minutesLeftText()); });
  EXPECT_TRUE(endsRun([&] { terminal.ask(Field{}); }));
  EXPECT_EQ(ends.ended, RunEnd::kKeyboardTimedOut);
  EXPECT_EQ(minutesAfterMidnight, 60);
  // The end of time is kept as seconds of the new day, 3600 for 01:00.
  EXPECT_EQ(terminal.clock().endOfTime(), 3600);
  EXPECT_EQ(tp.clock.now().hour, 0);
  EXPECT_EQ(tp.clock.now().minute, 2);  // the three minutes ran out at 00:02
}

TEST_F(LineInputTest, StatusClockFollowsTheMinutes) {
  terminal.drawStatusLines();
  // A full hour reads 61, the whole minutes plus one; after 61 seconds 58 whole minutes remain and
  // it reads 59.
  EXPECT_EQ(screenText(25, 70, 79), "  61 12:00");
  tp.waiter.at(61'000, [&] { tp.link.receive("\r"); });
  terminal.ask(Field{});
  EXPECT_EQ(screenText(25, 70, 79), "  59 12:01");
}

}  // namespace
}  // namespace korva::door
