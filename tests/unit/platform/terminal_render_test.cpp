/*
 * Checks how a screen of character cells becomes bytes for a terminal, and how the environment
 * decides what that terminal can show. render() compares the last screen with the next and returns
 * the moves, attributes and glyphs that lead from one to the other, or draws everything when its
 * third argument is true. Most results are compared byte for byte, so a redundant move or
 * attribute fails a test. The attribute and glyph translations are also checked on their own.
 */
#include "platform/terminal_render.h"

#include <gtest/gtest.h>

#include "platform/terminal_settings.h"

namespace korva::platform {
namespace {

// Rows and columns keep their defaults, which cover the full 25 by 80 screen.
const RenderOptions kUtf8Colour{true, true};

// The search resumes one character after each match, so overlapping matches count too.
size_t count(const std::string& s, const std::string& sub) {
  size_t n = 0;
  for (size_t at = s.find(sub); at != std::string::npos; at = s.find(sub, at + 1)) ++n;
  return n;
}

TEST(TerminalRender, NothingChangedSendsNothing) {
  ScreenCells screen;
  screen.at(3, 3) = Cell{'X', 0x1F};
  EXPECT_EQ(render(screen, screen, false, kUtf8Colour), "");
}

TEST(TerminalRender, OnlyChangedCellsWithOneMoveAndOneAttributePerRun) {
  ScreenCells last, next;
  for (int col = 10; col <= 14; ++col) next.at(5, col) = Cell{'A', 0x1E};
  next.at(20, 1) = Cell{'B', 0x1E};
  next.cursorRow = 5;
  next.cursorCol = 15;  // right after the run: no move needed
  const std::string bytes = render(last, next, false, kUtf8Colour);
  // The B shares attribute 0x1E with the run, so only a move precedes it. Drawing it leaves the
  // terminal's cursor on row 20, so the closing move back to 5;15 is sent.
  EXPECT_EQ(bytes, "\x1b[5;10H\x1b[0;93;44mAAAAA\x1b[20;1HB\x1b[5;15H");
}

// Both screens are equal, so it is the flag alone that forces the drawing, blanks included.
// Counting "H" counts moves because no cell holds that letter: 25 rows and the cursor make 26.
TEST(TerminalRender, FullRepaintDrawsEveryCell) {
  ScreenCells screen;
  const std::string bytes = render(screen, screen, true, kUtf8Colour);
  EXPECT_EQ(count(bytes, " "), 25u * 80u);
  EXPECT_EQ(count(bytes, "\x1b[0;37;40m"), 1u);
  EXPECT_EQ(count(bytes, "H"), 26u);  // each row, then the cursor
  EXPECT_NE(bytes.find("\x1b[?25h"), std::string::npos);
}

// The low four bits are the foreground, bits 4 to 6 the background, bit 7 blink. PC colours swap
// red and blue against ANSI: 0x1E is bright 6, which becomes 93, on 1, which becomes 44. Without
// colour, 0x70 turns into reverse, 0x0F into bold and 0x01 into underline. Each sequence starts
// with 0, so nothing of the previous attribute remains.
TEST(TerminalRender, Attributes) {
  struct Case {
    uint8_t attr;
    bool colour;
    const char* sgr;
  };
  const Case cases[] = {
      {0x07, true, "\x1b[0;37;40m"}, {0x0C, true, "\x1b[0;91;40m"},   {0x1E, true, "\x1b[0;93;44m"},
      {0x4F, true, "\x1b[0;97;41m"}, {0xF0, true, "\x1b[0;30;47;5m"}, {0x03, true, "\x1b[0;36;40m"},
      {0x07, false, "\x1b[0m"},      {0x70, false, "\x1b[0;7m"},      {0x0F, false, "\x1b[0;1m"},
      {0x01, false, "\x1b[0;4m"},    {0xF0, false, "\x1b[0;7;5m"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(attributeSequence(c.attr, c.colour), c.sgr) << int(c.attr) << c.colour;
  }
}

// Bytes are code page 437 characters. With UTF-8 even the control range has pictures, such as
// 0x10; without it a byte like 0xB3 goes out unchanged.
TEST(TerminalRender, Glyphs) {
  EXPECT_EQ(glyph('A', true), "A");
  EXPECT_EQ(glyph(0xB3, true), "\u2502");
  EXPECT_EQ(glyph(0xDB, true), "\u2588");
  EXPECT_EQ(glyph(0x10, true), "\u25BA");
  EXPECT_EQ(glyph(0x00, true), " ");
  EXPECT_EQ(glyph(0x7F, true), "\u2302");
  EXPECT_EQ(glyph(0xB3, false), "\xB3");
  EXPECT_EQ(glyph(0x1B, false), " ");  // never a control on the terminal
}

// After a write in column 80 terminals differ on where the cursor stands, so Y gets its own move
// even though it is the next cell in order.
TEST(TerminalRender, CursorAfterTheLastColumnIsPlacedAgain) {
  ScreenCells last, next;
  next.at(1, 80) = Cell{'X', 0x07};
  next.at(2, 1) = Cell{'Y', 0x07};
  const std::string bytes = render(last, next, false, kUtf8Colour);
  EXPECT_EQ(bytes, "\x1b[1;80H\x1b[0;37;40mX\x1b[2;1HY\x1b[1;1H");
  next.cursorVisible = false;
  EXPECT_EQ(render(next, next, false, kUtf8Colour), "");
  // The copy is taken while the cursor is hidden, so visibility is the one difference and no move
  // is sent with it.
  ScreenCells hidden = next;
  next.cursorVisible = true;
  EXPECT_EQ(render(hidden, next, false, kUtf8Colour), "\x1b[?25h");
}

TEST(TerminalRender, WithinASmallerTerminal) {
  // A cell past the terminal's last row or column is not drawn: a position
  // there would land on the last one and overwrite it. The cursor stays in.
  ScreenCells last, next;
  // A and C lie on the last row and column that fit, B and D one past them.
  next.at(24, 1) = Cell{'A', 0x07};
  next.at(25, 1) = Cell{'B', 0x07};
  next.at(3, 72) = Cell{'C', 0x07};
  next.at(3, 73) = Cell{'D', 0x07};
  next.cursorRow = 25;
  next.cursorCol = 80;
  RenderOptions small = kUtf8Colour;
  small.rows = 24;
  small.cols = 72;
  // The cursor asked for at 25;80 is held to 24;72.
  EXPECT_EQ(render(last, next, false, small), "\x1b[3;72H\x1b[0;37;40mC\x1b[24;1HA\x1b[24;72H");
  const std::string whole = render(last, next, true, small);
  EXPECT_EQ(count(whole, "H"), 25u);  // each row it has, then the cursor
  EXPECT_EQ(whole.find("\x1b[25;"), std::string::npos);
  EXPECT_EQ(whole.find(";73H"), std::string::npos);
  EXPECT_EQ(whole.find('B'), std::string::npos);
  EXPECT_EQ(whole.find('D'), std::string::npos);
}

// LC_ALL outranks LANG, as the second row shows, and an empty value counts as unset. Adapter class
// 7 needs a TERM that is neither missing nor "dumb", and no NO_COLOR; otherwise it is 1.
TEST(TerminalSettings, LocaleAndAdapter) {
  struct Case {
    std::map<std::string, std::string> env;
    bool utf8;
    int adapter;
  };
  const Case cases[] = {
      {{{"LANG", "en_US.UTF-8"}, {"TERM", "xterm"}}, true, 7},
      {{{"LC_ALL", "C"}, {"LANG", "en_US.UTF-8"}, {"TERM", "linux"}}, false, 7},
      {{{"LC_CTYPE", "de_DE.utf8"}, {"TERM", "dumb"}}, true, 1},
      {{{"TERM", "xterm"}, {"NO_COLOR", "1"}}, true, 1},
      {{}, true, 1},  // no locale set at all: today's terminals are UTF-8
      {{{"LANG", ""}, {"LC_ALL", ""}, {"TERM", "xterm"}}, true, 7},
      {{{"LANG", "fi_FI.ISO-8859-15"}, {"TERM", "xterm"}}, false, 7},
  };
  for (const Case& c : cases) {
    // Returns an empty string for a missing name, so the functions under test cannot tell unset
    // from empty.
    auto env = [&](const std::string& name) {
      auto it = c.env.find(name);
      return it == c.env.end() ? std::string() : it->second;
    };
    EXPECT_EQ(localeIsUtf8(env), c.utf8);
    EXPECT_EQ(adapterClassFor(env), c.adapter);
  }
}

}  // namespace
}  // namespace korva::platform
