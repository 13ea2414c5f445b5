/*
 * Checks what a terminal object sends to the caller and draws on the local screen for the same
 * call. Settings live in the fixture's setup and reach the terminal only through takeSetup, so
 * each change is followed by one. Colour and line end are passed with each call, and no test has
 * to reset them. Where the carrier or the time runs out, the end is noted in ends and the run is
 * left by an exception.
 */
#include <gtest/gtest.h>

#include "door/io/terminal_fixture.h"

namespace korva::door {
namespace {

using CallerOutputTest = TerminalTest;

TEST_F(CallerOutputTest, ColorSequenceAndLocalAttributeOfEachColour) {
  struct Case {
    Style style;
    std::string sequence;
    int attr;
  };
  const Case cases[] = {
      {kPromptStyle, ansiEsc("[1;33;40m"), 0x0E},  // the More? prompt
      {kPlainStyle, ansiEsc("[0;37;40m"), 0x07},
      {kErrorStyle, ansiEsc("[1;31;40m"), 0x0C},
      {Style{PcColor::kBlue, false}, ansiEsc("[0;34;40m"), 0x01},
  };
  for (const Case& c : cases) {
    terminal.print(c.style, "x");
    terminal.printBlank();
    // The colour is the line's alone: the blank line after it is grey again.
    EXPECT_EQ(sent(), c.sequence + "x\r\n" + ansiEsc("[0;37;40m") + "\r\n") << c.attr;
    // Both the text and the blank line have ended by now, so the text is two rows above the
    // cursor.
    EXPECT_EQ(attrAt(terminal.screen().cursorRow() - 2, 1), c.attr);
  }
  // Backgrounds and blinking come from a display file's colour codes.
  const struct {
    const char* code;
    std::string sequence;
    // The two hex digits after @X are the attribute itself. In CA, C is blinking plus background 4
    // (red), and A is bright plus colour 2 (green).
    int attr;
  } codes[] = {{"@X31", ansiEsc("[0;34;46m"), 0x31}, {"@XCA", ansiEsc("[1;32;41;5m"), 0xCA}};
  for (const auto& c : codes) {
    tp.files.addFile("C:\\KORVA\\SHOW", std::string(c.code) + "x\r\n");
    // Clearing puts the shown text on row 1, where its attribute is read; the bytes of the
    // clearing are then dropped.
    terminal.clear();
    sent();
    terminal.showTextFile("C:\\KORVA\\SHOW", MacroValues{});
    EXPECT_NE(sent().find(c.sequence + "x"), std::string::npos) << c.code;
    EXPECT_EQ(attrAt(1, 1), c.attr) << c.code;
  }
  // A local session sends no colour, but the local screen still gets it.
  setup.line.remote = false;
  takeSetup();
  terminal.clear();
  terminal.print(Style{PcColor::kCyan, false}, "local");
  EXPECT_EQ(sent(), "");
  EXPECT_EQ(attrAt(1, 1), 3);
}

TEST_F(CallerOutputTest, EachLineEndEndsTheTextItsOwnWay) {
  struct Case {
    LineEnd end;
    std::string expected;
  };
  const Case cases[] = {
      {LineEnd::kNewLine, ansiEsc("[1;36;40m") + "Hello\r\n"},
      {LineEnd::kStay, ansiEsc("[1;36;40m") + "Hello"},
      {LineEnd::kInputColor, ansiEsc("[1;36;40m") + "Hello" + ansiEsc("[37;0m")},
  };
  for (const Case& c : cases) {
    terminal.print(kNoticeStyle, "Hello", c.end);
    EXPECT_EQ(sent(), c.expected);
    // Both ways of printing must give the same bytes for each line end.
    terminal.printDirect(kNoticeStyle, "Hello", c.end);
    EXPECT_EQ(sent(), c.expected);
  }
}

TEST_F(CallerOutputTest, PlainTextCallerGetsOnlyTextAndBasicControls) {
  setup = plainCaller();
  setup.line.pageLength = 2;
  takeSetup();
  terminal.alert(kErrorStyle, "Error line");
  terminal.print(kPromptStyle, "Prompt? ", LineEnd::kInputColor);
  // Split after \x1b, because the hex digits "de" would otherwise extend the escape.
  tp.link.receive(
      "ab\bc\x1b"
      "de\r");
  terminal.ask(Field{12, "", true});
  terminal.eraseLine();
  terminal.clear();
  terminal.startPaging();
  // The answers to the More? prompt must be waiting before the lines are printed: the third line
  // no longer fits the page of two.
  tp.link.receive("H\r\r");
  for (int i = 0; i < 3; ++i) terminal.print(Style{PcColor::kGreen, false}, "line");
  const std::string bytes = sent();
  ASSERT_NE(bytes.find("More? "), std::string::npos);
  for (unsigned char c : bytes) {
    // ESC is not among the allowed bytes, so a single ANSI sequence from any of the calls above
    // fails the test.
    bool allowed = (c >= 32 && c < 127) || c == '\r' || c == '\n' || c == 7 || c == 12 || c == 8;
    EXPECT_TRUE(allowed) << "byte " << int(c);
  }
}

TEST_F(CallerOutputTest, LocalWindowScrollsAtRowTwentyThree) {
  for (int i = 1; i <= 25; ++i) terminal.print(kPlainStyle, "line " + std::to_string(i));
  EXPECT_EQ(screenText(1, 1, 7), "line 4 ");
  EXPECT_EQ(screenText(22, 1, 7), "line 25");
  EXPECT_EQ(screenText(23, 1, 7), "       ");
  terminal.print(kPromptStyle, "Name? ", LineEnd::kStay);
  terminal.print(kPlainStyle, "X", LineEnd::kStay);
  EXPECT_EQ(screenText(23, 1, 8), "Name? X ");
  EXPECT_EQ(attrAt(23, 1), 0x0E);
  EXPECT_EQ(terminal.screen().cursorColumn(), 8);
  EXPECT_EQ(tp.display.shown, terminal.screen().cells());
}

TEST_F(CallerOutputTest, DisplayOffStillReachesTheCaller) {
  setup.flags.displayOn = false;
  takeSetup();
  const auto before = terminal.screen().cells();
  terminal.print(kPlainStyle, "for the caller");
  EXPECT_EQ(terminal.screen().cells(), before);
  EXPECT_EQ(sent(), ansiEsc("[0;37;40m") + "for the caller\r\n");
}

TEST_F(CallerOutputTest, LocalSessionSendsNothing) {
  setup.line.remote = false;
  // With RIP on, an empty result shows that being local is what stops sendRip.
  setup.line.rip = true;
  takeSetup();
  terminal.alert(kPlainStyle, "local");
  terminal.clear();
  terminal.eraseLine();
  // The Enter must come from the local keyboard and be there before ask, which waits for an
  // answer.
  tp.keyboard.type("\r");
  terminal.ask(Field{12, "", true});
  terminal.sendRip("!|*");
  EXPECT_EQ(sent(), "");
}

TEST_F(CallerOutputTest, BellRingsTheCallerAndTheSpeakerWhenAllowed) {
  struct Case {
    bool alarm;
    bool noBeep;
    int beeps;
  };
  // alert sends the bell to the caller whatever the settings; the speaker sounds only with the
  // alarm on and the no-beep option off.
  for (const Case& c : {Case{true, false, 1}, Case{true, true, 0}, Case{false, false, 0}}) {
    tp.display.beeps = 0;
    setup.flags.callerAlarm = c.alarm;
    setup.line.noBeep = c.noBeep;
    takeSetup();
    terminal.alert(kErrorStyle, "Error");
    EXPECT_EQ(sent(), "\a" + ansiEsc("[1;31;40m") + "Error\r\n");
    EXPECT_EQ(tp.display.beeps, c.beeps);
    // The bell is rung once: the next line goes without it.
    terminal.print(kErrorStyle, "Error");
    EXPECT_EQ(sent(), ansiEsc("[1;31;40m") + "Error\r\n");
  }
}

TEST_F(CallerOutputTest, PrintLineEndsTheRunOnCarrierLossOrEndOfTime) {
  tp.link.lost = true;
  // The carrier is checked before the text is drawn, so row 1 stays blank.
  EXPECT_TRUE(endsRun([&] { terminal.print(kPlainStyle, "never sent"); }));
  EXPECT_EQ(ends.ended, RunEnd::kHangUp);
  EXPECT_EQ(screenText(1, 1, 10), "          ");

  tp.link.lost = false;
  // One second past the caller's hour. In utility mode the same clock lets the text through.
  tp.clock.setTime(13, 0, 1);
  EXPECT_TRUE(endsRun([&] { terminal.print(kPlainStyle, "late"); }));
  EXPECT_EQ(ends.ended, RunEnd::kTimeUsedUp);
  setup.line.utilityMode = true;
  takeSetup();
  EXPECT_FALSE(endsRun([&] { terminal.print(kPlainStyle, "late"); }));
}

TEST_F(CallerOutputTest, EraseClearAndRipFollowTheTerminal) {
  terminal.eraseLine();
  EXPECT_EQ(sent(), "\r" + ansiEsc("[K"));
  // Cursor control is taken away from here on: erasing then overwrites 60 columns with blanks, and
  // clearing sends a form feed.
  setup.line.ansi = false;
  takeSetup();
  terminal.eraseLine();
  EXPECT_EQ(sent(), "\r" + std::string(60, ' ') + "\r");
  terminal.clear();
  EXPECT_EQ(sent(), "\f");
  setup.line.ansi = true;
  takeSetup();
  terminal.clear();
  EXPECT_EQ(sent(), ansiEsc("[2J") + ansiEsc("[H"));

  terminal.sendRip("!|*");
  EXPECT_EQ(sent(), "");
  setup.line.rip = true;
  takeSetup();
  terminal.sendRip("!|*");
  EXPECT_EQ(sent(), "!|*\r\n");
  // A lost carrier makes sendRip send nothing, without ending the run as print does.
  tp.link.lost = true;
  terminal.sendRip("!|*");
  tp.link.lost = false;
  EXPECT_EQ(sent(), "");
}

TEST_F(CallerOutputTest, EraseBlanksTheLocalRowAndClearHomesTheWindow) {
  // kStay keeps the cursor on row 1, so that is the row eraseLine blanks, in its first 60 columns
  // only.
  terminal.print(kPlainStyle, std::string(70, 'x'), LineEnd::kStay);
  terminal.eraseLine();
  EXPECT_EQ(screenText(1, 1, 60), std::string(60, ' '));
  EXPECT_EQ(screenText(1, 61, 70), std::string(10, 'x'));
  terminal.print(kPlainStyle, "next");
  terminal.clear();
  EXPECT_EQ(screenText(1), std::string(80, ' '));
  EXPECT_EQ(terminal.screen().cursorRow(), 1);
  // Printing once more shows that the next text really starts at the top, not just that the cursor
  // was reported there.
  terminal.print(kPlainStyle, "top");
  EXPECT_EQ(screenText(1, 1, 3), "top");
}

TEST_F(CallerOutputTest, InputFieldIsDrawnForAnsiCallers) {
  terminal.print(kPromptStyle, "Search? ", LineEnd::kStay);
  sent();
  int column = 0;
  // The cursor can be seen inside the field only while ask is waiting, so the column is read from
  // a timed callback, which then sends the Enter that lets ask return.
  tp.waiter.at(1'000, [&] {
    column = terminal.screen().cursorColumn();
    tp.link.receive("\r");
  });
  terminal.ask(Field{4, "", true});
  // The field is drawn, the cursor goes back 4 + 1 = 5 columns, and the input colour is set. The
  // grey line end at the close comes from the Enter.
  EXPECT_EQ(sent(), ansiEsc("[1;33m") + "(    )" + ansiEsc("[5D") + ansiEsc("[37;0m") +
                        ansiEsc("[0;37;40m") + "\r\n");
  EXPECT_EQ(screenText(1, 9, 14), "(    )");
  EXPECT_EQ(attrAt(1, 9), 14);
  EXPECT_EQ(column, 10);

  setup.line.color = false;
  takeSetup();
  // The Enter is queued ahead here, as the column is not looked at again.
  tp.link.receive("\r");
  terminal.ask(Field{4, "", true});
  EXPECT_EQ(sent(), "(    )" + ansiEsc("[5D") + "\r\n");
  setup.line.ansi = false;
  takeSetup();
  tp.link.receive("\r");
  terminal.ask(Field{4, "", true});
  // Without cursor control no field is drawn, and only the line end after the answer goes out.
  EXPECT_EQ(sent(), "\r\n");
}

TEST_F(CallerOutputTest, FileErrorLineNamesTheReason) {
  struct Case {
    int code;
    std::string reason;
  };
  // The first four codes are turned into a reason alone, whereas 62 also keeps its number behind
  // the text.
  const Case cases[] = {
      {53, " (File not found)"},          {68, " (Device unavailable)"},
      {76, " (Drive or Path not found)"}, {86, " (Locked by another process)"},
      {62, " (Error reading file) (62)"},
  };
  for (const Case& c : cases) {
    const int32_t start = secondsNow();
    const std::string reported = terminal.reportFileError("C:\\PCB\\NODE1\\PCBOARD.SYS", c.code);
    const std::string line = "Error: C:\\PCB\\NODE1\\PCBOARD.SYS" + c.reason;
    // A blank line in grey comes before the red error line.
    EXPECT_EQ(sent(), ansiEsc("[0;37;40m") + "\r\n" + ansiEsc("[1;31;40m") + line + "\r\n");
    EXPECT_EQ(reported, line);
    // The same line, with the program's name in front, also goes to the system's failure output.
    EXPECT_EQ(tp.system.failures.back(), "korva: " + line);
    // The report stays up for 4 to 5 seconds on the simulated clock before the call returns.
    EXPECT_GE(secondsNow() - start, 4);
    EXPECT_LE(secondsNow() - start, 5);
  }
}

// The error line stands on row 2 because of the blank line before it. Without colour it is drawn
// in plain grey (7), neither in the error red nor in the input attribute 0x1E.
TEST_F(CallerOutputTest, FileErrorLineInALocalSession) {
  setup.line.remote = false;
  setup.line.color = false;
  setup.input.localAttribute = 0x1E;
  takeSetup();
  terminal.reportFileError("KORVA.CNF", 53);
  EXPECT_EQ(sent(), "");
  EXPECT_EQ(screenText(2, 1, 34), "Error: KORVA.CNF (File not found) ");
  EXPECT_EQ(attrAt(2, 1), 7);
}

}  // namespace
}  // namespace korva::door
