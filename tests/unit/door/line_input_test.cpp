/*
 * Feeds answers to inputLine from the fake link, the fake keyboard or both, then checks the text
 * left in door.out.inputText, the bytes sent and the local screen. Input due later is queued with
 * tp.waiter.at, in milliseconds, before the call, because inputLine comes back on Enter or ends
 * the run. The later tests cover those endings: time-out, lost carrier and the end of the caller's
 * time, across midnight too.
 */
#include <gtest/gtest.h>

#include "door/io/caller_output.h"
#include "door/io/paging.h"
#include "door/io_fixture.h"

namespace korva::door {
namespace {

using LineInputTest = DoorIoTest;

TEST_F(LineInputTest, EditsFiltersAndUpperCases) {
  struct Case {
    std::string typed;
    int maxLength;
    std::string firstChars;
    std::string expected;
  };
  // With a set of first characters, "q l?" loses q and the blank, then l opens the answer and ?
  // follows: "L?". ESC drops what was typed so far, so "abc", ESC, "xy" leaves "XY". Byte 0x82
  // passes unchanged while z becomes Z. The \x7f literal is split because c is a hex digit and
  // would join the escape.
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
    door.out.inputMaxLength = c.maxLength;
    door.out.inputFirstChars = c.firstChars;
    tp.link.receive(c.typed);
    inputLine(door);
    EXPECT_EQ(door.out.inputText, c.expected) << c.typed;
    // The limit holds for one call: after the rounds with 4 it is back at 12, so each round sets
    // its own.
    EXPECT_EQ(door.out.inputMaxLength, 12);
    EXPECT_EQ(door.out.outMode, 0);
  }
}

TEST_F(LineInputTest, EchoAndErasureReachBothScreens) {
  door.out.defaultColor = 0x0B;
  tp.link.receive("abc\b");
  tp.waiter.at(1'000, [&] {
    // Both sources fill at the same moment, and "E" comes out only if the keyboard's d and ESC are
    // handled before the link's e. ESC then rubs out a, b and d with three "\b \b".
    tp.keyboard.type("d\x1b");
    tp.link.receive("e\r");
  });
  inputLine(door);
  EXPECT_EQ(door.out.inputText, "E");
  EXPECT_EQ(sent(), "abc\b \bd\b \b\b \b\b \be" + ansiEsc("[0;37;40m") + "\r\n");
  EXPECT_EQ(screenText(1, 1, 4), "e   ");
  EXPECT_EQ(attrAt(1, 1), 0x0B);
  EXPECT_EQ(attrAt(1, 2), 0x07);
  EXPECT_EQ(door.out.localRow, 2);
}

TEST_F(LineInputTest, PasswordEchoShowsDots) {
  door.out.passwordEcho = true;
  tp.link.receive("pw\r");
  inputLine(door);
  EXPECT_EQ(door.out.inputText, "PW");
  EXPECT_EQ(sent().substr(0, 2), "..");
  EXPECT_EQ(screenText(1, 1, 3), ".. ");
}

TEST_F(LineInputTest, EnterErasesThePromptWhenAsked) {
  door.out.eraseOnEnter = true;
  tp.link.receive("y\r");
  inputLine(door);
  // CR and erase-to-end-of-line take the place of CR LF, so the local cursor stays on row 1.
  EXPECT_EQ(sent(), "y\r" + ansiEsc("[K"));
  EXPECT_EQ(door.out.localRow, 1);
}

TEST_F(LineInputTest, SysopKeysAreNotTyped) {
  tp.keyboard.press(-62);  // F4
  tp.keyboard.type("a\r");
  inputLine(door);
  EXPECT_EQ(door.out.inputText, "A");
  EXPECT_EQ(door.session.pageBell, -1);
}

TEST_F(LineInputTest, KeyboardTimeOutEndsTheSessionFromTheStartOfInput) {
  // Typing does not move the deadline; only Enter would.
  for (int s = 10; s < 200; s += 10) tp.waiter.at(s * 1000, [&] { tp.link.receive("a"); });
  const int32_t start = secondsNow();
  EXPECT_TRUE(endsRun([&] { inputLine(door); }));
  // The last "a" is due at 190 seconds; a deadline moved by typing would lie far beyond the 182
  // allowed here.
  EXPECT_GE(secondsNow() - start, 180);
  EXPECT_LE(secondsNow() - start, 182);
  const std::string bytes = sent();
  EXPECT_TRUE(bytes.ends_with("\r\n" + ansiEsc("[37;0m"))) << bytes;
  EXPECT_EQ(tp.link.closes, 1);
  EXPECT_GT(tp.waiter.waits, 0);
}

TEST_F(LineInputTest, UtilityModeHasNoTimeOutAndNoEndOfTime) {
  door.session.utilityMode = true;
  door.session.sessionEndSeconds = 12 * 3600 + 60;
  // The key comes at 12:10, past both the three-minute time-out and the session's end at 12:01.
  tp.waiter.at(600'000, [&] { tp.keyboard.type("z\r"); });
  EXPECT_FALSE(endsRun([&] { inputLine(door); }));
  EXPECT_EQ(door.out.inputText, "Z");
}

TEST_F(LineInputTest, CarrierLossAtThePromptAbortsWithoutAWord) {
  tp.waiter.at(5'000, [&] { tp.link.lost = true; });
  EXPECT_TRUE(endsRun([&] { inputLine(door); }));
  EXPECT_LE(secondsNow() - 12 * 3600, 6);
  EXPECT_EQ(sent(), "");
  EXPECT_EQ(tp.link.closes, 1);
}

// Links notice a hang-up when they read; after that nothing wakes a wait.
struct HangsUpOnRead : test::FakeLink {
  bool dataWaiting() override {
    // Queued bytes are still delivered; the carrier drops when the link is asked with nothing left
    // to read.
    if (FakeLink::dataWaiting()) return true;
    lost = true;
    return false;
  }
};

TEST_F(LineInputTest, HangUpSeenWhileReadingEndsTheRunWithoutWaiting) {
  HangsUpOnRead link;
  link.isOpen = true;
  platform::Platform withLink{tp.files, tp.clock,   tp.display, tp.keyboard,
                              link,     tp.printer, tp.system,  tp.waiter};
  Door other{withLink};
  // The fixture set the times and flags on its own door, so the second door needs copies of them.
  other.session = door.session;
  other.console = door.console;
  EXPECT_TRUE(endsRun([&] { inputLine(other); }));
  EXPECT_EQ(tp.waiter.waits, 0);
  other.out.nonStopMode = true;
  link.isOpen = true;
  link.lost = false;
  // The Ctrl-S is read first, so the hang-up shows when checkPaging looks for the byte after it.
  link.incoming.push_back('\x13');
  EXPECT_TRUE(endsRun([&] { checkPaging(other); }));
  EXPECT_EQ(tp.waiter.waits, 0);
}

TEST_F(LineInputTest, EndOfTheCallersTimeAborts) {
  door.session.sessionEndSeconds = 12 * 3600 + 30;
  EXPECT_TRUE(endsRun([&] { inputLine(door); }));
  // Second 30 still belongs to the caller; the run ends from second 31 on.
  EXPECT_GE(secondsNow() - 12 * 3600, 31);
  EXPECT_LE(secondsNow() - 12 * 3600, 32);
}

TEST_F(LineInputTest, MidnightKeepsTheTimeLeftAndTheTimeOut) {
  tp.clock.setTime(23, 59, 0);
  door.console.sessionStartSeconds = 23 * 3600;
  door.session.sessionEndSeconds = 23 * 3600 + 7200;  // 01:00 next day
  int minutesAfterMidnight = 0;
  tp.waiter.at(90'000, [&] { minutesAfterMidnight = std::stoi(door.console.minutesLeftText); });
  EXPECT_TRUE(endsRun([&] { inputLine(door); }));
  // At 00:00:30 there are 3570 seconds to 01:00, which is 59 whole minutes plus one. The end moves
  // from 90000 to 90000 - 86400 = 3600.
  EXPECT_EQ(minutesAfterMidnight, 60);
  EXPECT_EQ(door.session.sessionEndSeconds, 3600);
  EXPECT_EQ(door.console.sessionStartSeconds, 0);
  EXPECT_EQ(tp.clock.now().hour, 0);
  EXPECT_EQ(tp.clock.now().minute, 2);  // the three minutes ran out at 00:02
}

TEST_F(LineInputTest, StatusClockFollowsTheMinutes) {
  drawStatusLines(door);
  EXPECT_EQ(screenText(25, 70, 79), "  61 12:00");
  tp.waiter.at(61'000, [&] { tp.link.receive("\r"); });
  inputLine(door);
  // After 61 seconds 3539 remain, 58 whole minutes plus one, so the display drops from 61 to 59
  // while the clock moves by one minute.
  EXPECT_EQ(screenText(25, 70, 79), "  59 12:01");
}

}  // namespace
}  // namespace korva::door
