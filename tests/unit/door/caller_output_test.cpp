/*
 * Drives the door's output functions through the shared door object: a test sets the output and
 * session fields, calls a function, and compares both the bytes sent to the caller and the cells
 * of the local screen. The fields act as one-time requests, so colours, bell and mode have to be
 * set again for the next text. Each sent() covers only what went out since the one before, which
 * is why some tests call it just to drop earlier bytes.
 */
#include "door/io/caller_output.h"

#include <gtest/gtest.h>

#include "door/io_fixture.h"

namespace korva::door {
namespace {

using CallerOutputTest = DoorIoTest;

TEST_F(CallerOutputTest, ColorSequenceAndLocalAttributeFromTheColorFields) {
  struct Case {
    int fg;
    bool bright;
    int bg;
    bool blink;
    std::string sequence;
    int attr;
  };
  // The PC colour numbers swap red and blue against the ANSI ones: 4 is sent as 31 and 1 as 34.
  // The local attribute packs the same fields into a byte; the last case is 0x80 for blinking + 4
  // * 16 for the background + 8 for bright + 2 = 0xCA.
  const Case cases[] = {
      {6, true, 0, false, ansiEsc("[1;33;40m"), 0x0E},  // the More? prompt
      {7, false, 0, false, ansiEsc("[0;37;40m"), 0x07},
      {4, true, 0, false, ansiEsc("[1;31;40m"), 0x0C},
      {1, false, 3, false, ansiEsc("[0;34;46m"), 0x31},
      {2, true, 4, true, ansiEsc("[1;32;41;5m"), 0xCA},
  };
  for (const Case& c : cases) {
    door.out.fgColor = c.fg;
    door.out.brightOn = c.bright;
    door.out.bgColor = c.bg;
    door.out.blinkOn = c.blink;
    buildColorSequence(door);
    EXPECT_EQ(door.out.colorSequence, c.sequence) << c.fg;
    EXPECT_EQ(door.out.localAttr, c.attr) << c.fg;
    // The colours just used move to the prev fields and the current ones fall back to grey on
    // black, so a colour holds for one text only.
    EXPECT_EQ(door.out.prevFgColor, c.fg);
    EXPECT_EQ(door.out.prevBright, c.bright);
    EXPECT_EQ(door.out.prevBgColor, c.bg);
    EXPECT_EQ(door.out.prevBlink, c.blink);
    EXPECT_EQ(door.out.fgColor, 7);
    EXPECT_FALSE(door.out.brightOn);
    EXPECT_EQ(door.out.bgColor, 0);
    EXPECT_FALSE(door.out.blinkOn);
  }
  // A local session has no sequence to send, but the attribute for the local screen is still
  // worked out.
  door.session.localSession = true;
  door.out.fgColor = 3;
  buildColorSequence(door);
  EXPECT_EQ(door.out.colorSequence, "");
  EXPECT_EQ(door.out.localAttr, 3);
}

TEST_F(CallerOutputTest, EachModeEndsTheTextItsOwnWay) {
  struct Case {
    int mode;
    std::string expected;
  };
  const Case cases[] = {
      {0, ansiEsc("[1;36;40m") + "Hello\r\n"},
      {1, ansiEsc("[1;36;40m") + "Hello"},
      {2, ansiEsc("[1;36;40m") + "Hello" + ansiEsc("[37;0m")},
  };
  for (const Case& c : cases) {
    setOutput(door, 3, true, "Hello", c.mode);
    printLine(door);
    EXPECT_EQ(sent(), c.expected) << c.mode;
    // printLine puts the mode back to 0, while printLineNoPaging leaves it as it was, so a text
    // printed after the latter without setting the mode ends the same way.
    EXPECT_EQ(door.out.outMode, 0);
    setOutput(door, 3, true, "Hello", c.mode);
    printLineNoPaging(door);
    EXPECT_EQ(sent(), c.expected) << c.mode;
    EXPECT_EQ(door.out.outMode, c.mode);
  }
}

TEST_F(CallerOutputTest, PlainTextCallerGetsOnlyTextAndBasicControls) {
  door.session.colorGraphics = false;
  door.session.ansiCapable = false;
  door.out.defaultColorSequence.clear();
  door.out.resetSequence.clear();
  door.out.bellRequest = true;
  setOutput(door, 4, true, "Error line");
  printLine(door);
  setOutput(door, 6, true, "Prompt? ", 2);
  printLine(door);
  showInputField(door);
  // The literal is split after \x1b because "de" are hex digits and would otherwise be read as
  // part of the escape.
  tp.link.receive(
      "ab\bc\x1b"
      "de\r");
  inputLine(door);
  eraseLine(door);
  clearScreen(door);
  door.out.pagingOn = true;
  // Three lines on a page of two bring up the More? prompt; the keys that answer it are queued
  // beforehand.
  door.session.pageLength = 2;
  tp.link.receive("H\r\r");
  for (int i = 0; i < 3; ++i) {
    setOutput(door, 2, false, "line");
    printLine(door);
  }
  const std::string bytes = sent();
  // Without this the byte check could pass without the prompt's own output ever having been looked
  // at.
  ASSERT_NE(bytes.find("More? "), std::string::npos);
  for (unsigned char c : bytes) {
    // Printable ASCII, CR, LF, bell, form feed and backspace. ESC (27) is missing, so any ANSI
    // sequence or an echo of the typed ESC fails.
    bool allowed = (c >= 32 && c < 127) || c == '\r' || c == '\n' || c == 7 || c == 12 || c == 8;
    EXPECT_TRUE(allowed) << "byte " << int(c);
  }
}

TEST_F(CallerOutputTest, LocalWindowScrollsAtRowTwentyThree) {
  for (int i = 1; i <= 25; ++i) {
    setOutput(door, 7, false, "line " + std::to_string(i));
    printLine(door);
  }
  EXPECT_EQ(door.out.localRow, 23);
  EXPECT_EQ(screenText(1, 1, 7), "line 4 ");
  EXPECT_EQ(screenText(22, 1, 7), "line 25");
  EXPECT_EQ(screenText(23, 1, 7), "       ");
  // Mode 1 leaves the cursor behind the text: 6 + 1 characters from column 1 put it on column 8.
  setOutput(door, 6, true, "Name? ", 1);
  printLine(door);
  setOutput(door, 7, false, "X", 1);
  printLine(door);
  EXPECT_EQ(screenText(23, 1, 8), "Name? X ");
  EXPECT_EQ(attrAt(23, 1), 0x0E);
  EXPECT_EQ(door.screen.cursorColumn(), 8);
  EXPECT_EQ(tp.display.shown, door.screen.cells());
}

// displayOn governs the local window alone; the caller's bytes are the same as with the display
// on.
TEST_F(CallerOutputTest, DisplayOffStillReachesTheCaller) {
  door.session.displayOn = 0;
  const auto before = door.screen.cells();
  setOutput(door, 7, false, "for the caller");
  printLine(door);
  EXPECT_EQ(door.screen.cells(), before);
  EXPECT_EQ(sent(), ansiEsc("[0;37;40m") + "for the caller\r\n");
}

TEST_F(CallerOutputTest, LocalSessionSendsNothing) {
  door.session.localSession = true;
  door.out.bellRequest = true;
  setOutput(door, 7, false, "local");
  printLine(door);
  clearScreen(door);
  eraseLine(door);
  showInputField(door);
  door.out.outText = "!|*";
  // RIP is switched on so that the silence of sendRip comes from the session being local, not from
  // a terminal without RIP.
  door.session.ripGraphics = true;
  sendRip(door);
  EXPECT_EQ(sent(), "");
}

TEST_F(CallerOutputTest, BellRingsTheCallerAndTheSpeakerWhenAllowed) {
  struct Case {
    int alarm;
    bool noBeep;
    int beeps;
  };
  // The caller gets the bell in all three cases. The alarm setting and the no-beep option decide
  // only about the local speaker.
  for (const Case& c : {Case{-1, false, 1}, Case{-1, true, 0}, Case{0, false, 0}}) {
    tp.display.beeps = 0;
    door.session.callerAlarm = c.alarm;
    door.session.noBeepOption = c.noBeep;
    door.out.bellRequest = true;
    setOutput(door, 4, true, "Error");
    printLine(door);
    EXPECT_EQ(sent(), "\a" + ansiEsc("[1;31;40m") + "Error\r\n");
    EXPECT_EQ(tp.display.beeps, c.beeps);
    EXPECT_FALSE(door.out.bellRequest);
  }
}

// Carrier and time are checked before anything is drawn, so the text of a lost caller does not
// reach the local screen either.
TEST_F(CallerOutputTest, PrintLineEndsTheRunOnCarrierLossOrEndOfTime) {
  tp.link.lost = true;
  setOutput(door, 7, false, "never sent");
  EXPECT_TRUE(endsRun([&] { printLine(door); }));
  EXPECT_EQ(tp.link.closes, 1);
  EXPECT_EQ(screenText(1, 1, 10), "          ");

  tp.link.lost = false;
  // The hang-up above closed the link, so it has to be opened again before the time check can be
  // tried alone.
  tp.link.isOpen = true;
  // The caller has an hour from 12:00:00, so this is one second too late. The same late clock does
  // not end a run in utility mode.
  tp.clock.setTime(13, 0, 1);
  EXPECT_TRUE(endsRun([&] { printLine(door); }));
  door.session.utilityMode = true;
  EXPECT_FALSE(endsRun([&] { printLine(door); }));
}

TEST_F(CallerOutputTest, EraseClearAndRipFollowTheTerminal) {
  eraseLine(door);
  EXPECT_EQ(sent(), "\r" + ansiEsc("[K"));
  door.session.ansiCapable = false;
  eraseLine(door);
  // Without cursor control the line is overwritten with 60 blanks between two carriage returns.
  EXPECT_EQ(sent(), "\r" + std::string(60, ' ') + "\r");
  clearScreen(door);
  EXPECT_EQ(sent(), "\f");
  door.session.ansiCapable = true;
  clearScreen(door);
  EXPECT_EQ(sent(), ansiEsc("[2J") + ansiEsc("[H"));

  door.out.outText = "!|*";
  sendRip(door);
  EXPECT_EQ(sent(), "");
  door.session.ripGraphics = true;
  sendRip(door);
  EXPECT_EQ(sent(), "!|*\r\n");
  // Unlike printLine, sendRip does not end the run when the carrier is gone; it just sends
  // nothing.
  tp.link.lost = true;
  sendRip(door);
  tp.link.lost = false;
  EXPECT_EQ(sent(), "");
}

TEST_F(CallerOutputTest, EraseBlanksTheLocalRowAndClearHomesTheWindow) {
  setOutput(door, 7, false, std::string(70, 'x'));
  printLine(door);
  // Printing moved the window on to row 2, so the row is set back by hand: eraseLine works on the
  // row in localRow. It blanks 60 columns, which leaves the x's in columns 61 to 70.
  door.out.localRow = 1;
  eraseLine(door);
  EXPECT_EQ(screenText(1, 1, 60), std::string(60, ' '));
  EXPECT_EQ(screenText(1, 61, 70), std::string(10, 'x'));
  clearScreen(door);
  EXPECT_EQ(screenText(1), std::string(80, ' '));
  EXPECT_EQ(door.out.localRow, 1);
  EXPECT_EQ(door.screen.cursorRow(), 1);
}

TEST_F(CallerOutputTest, InputFieldIsDrawnForAnsiCallers) {
  door.out.inputMaxLength = 4;
  setOutput(door, 6, true, "Search? ", 1);
  printLine(door);
  sent();
  showInputField(door);
  // The cursor goes back by the field length plus one, 4 + 1 = 5, to stand just inside the opening
  // parenthesis. Locally the prompt fills columns 1 to 8, the field 9 to 14, and the cursor rests
  // on 10.
  EXPECT_EQ(sent(), ansiEsc("[1;33m") + "(    )" + ansiEsc("[5D") + ansiEsc("[37;0m"));
  EXPECT_EQ(screenText(1, 9, 14), "(    )");
  EXPECT_EQ(attrAt(1, 9), 14);
  EXPECT_EQ(door.screen.cursorColumn(), 10);

  // The box depends on cursor control, not on colour: without colour only the colour codes go,
  // without ANSI the whole field does.
  door.session.colorGraphics = false;
  showInputField(door);
  EXPECT_EQ(sent(), "(    )" + ansiEsc("[5D"));
  door.session.ansiCapable = false;
  showInputField(door);
  EXPECT_EQ(sent(), "");
}

}  // namespace
}  // namespace korva::door
