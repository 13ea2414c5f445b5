/*
 * Writes, scrolls and clears through TextScreen, then reads the cells and the cursor back from a
 * fake display. Rows run from 1 to 25 and columns from 1 to 80. Scrolling and clearing the window
 * leave the status row 24 alone, which clearWholeScreen blanks too.
 */
#include "common/text_screen.h"

#include <gtest/gtest.h>

#include "support/fake_display.h"

namespace korva {
namespace {

class TextScreenTest : public ::testing::Test {
 protected:
  // Gives the characters of one row with both end columns included; attributes are checked
  // separately.
  std::string rowText(int row, int from = 1, int to = 80) {
    std::string s;
    for (int col = from; col <= to; ++col) s += static_cast<char>(display.shown.at(row, col).ch);
    return s;
  }

  // Built before screen, which is constructed from it.
  test::FakeDisplay display;
  TextScreen screen{display};
};

TEST_F(TextScreenTest, WriteWrapsPastColumn80AndLeavesTheCursor) {
  screen.setCursor(5, 5, 1);
  // Three letters fit in columns 78 to 80, and the D goes on in row 2, column 1, with the same
  // attribute. The cell after it keeps the default 0x07.
  screen.writeScreen("ABCD", 1, 78, 0x1E);
  EXPECT_EQ(rowText(1, 78, 80), "ABC");
  EXPECT_EQ(rowText(2, 1, 2), "D ");
  EXPECT_EQ(display.shown.at(2, 1).attr, 0x1E);
  EXPECT_EQ(display.shown.at(2, 2).attr, 0x07);
  EXPECT_EQ(display.shown.cursorRow, 5);
  EXPECT_EQ(display.shown.cursorCol, 5);
  // Text past the last cell is dropped, nothing else is touched.
  screen.writeScreen("XYZ", 25, 79, 0x70);
  EXPECT_EQ(rowText(25, 79, 80), "XY");
  EXPECT_EQ(rowText(1, 1, 1), " ");
}

TEST_F(TextScreenTest, ScrollMovesRowsOneToTwentyThreeOnly) {
  // Each row gets its own letter and its own number as attribute, so after the scroll a 2 beside
  // the "B" shows that the two moved together.
  for (int row = 1; row <= 25; ++row)
    screen.writeScreen(std::string(1, 'A' + row - 1), row, 1, row);
  screen.scrollWindow();
  EXPECT_EQ(rowText(1, 1, 1), "B");
  EXPECT_EQ(display.shown.at(1, 1).attr, 2);
  EXPECT_EQ(rowText(22, 1, 1), "W");
  EXPECT_EQ(rowText(23), std::string(80, ' '));
  EXPECT_EQ(display.shown.at(23, 40).attr, 0x07);
  EXPECT_EQ(rowText(24, 1, 1), "X");
  EXPECT_EQ(rowText(25, 1, 1), "Y");
}

TEST_F(TextScreenTest, ClearsHomeTheCursor) {
  screen.writeScreen("STATUS", 24, 1, 0x70);
  screen.writeScreen("TEXT", 10, 1, 0x0F);
  screen.setCursor(10, 5, -1);
  screen.clearWindow();
  EXPECT_EQ(rowText(10, 1, 4), "    ");
  EXPECT_EQ(rowText(24, 1, 6), "STATUS");
  EXPECT_EQ(display.shown.cursorRow, 1);
  EXPECT_EQ(display.shown.cursorCol, 1);
  // Moved away again because clearWindow had already homed the cursor; otherwise the homing by
  // clearWholeScreen would prove nothing.
  screen.setCursor(3, 3, -1);
  screen.clearWholeScreen();
  EXPECT_EQ(rowText(24, 1, 6), "      ");
  EXPECT_EQ(display.shown.at(24, 1).attr, 0x07);
  EXPECT_EQ(screen.cursorRow(), 1);
}

TEST_F(TextScreenTest, SetCursorKeepsOmittedParts) {
  screen.setCursor(12, 40, 0);
  // -1 keeps a part as it is: the row stays 12 and the cursor stays hidden while only the column
  // changes.
  screen.setCursor(-1, 7, -1);
  EXPECT_EQ(screen.cursorRow(), 12);
  EXPECT_EQ(screen.cursorColumn(), 7);
  EXPECT_FALSE(display.shown.cursorVisible);
  screen.setCursor(-1, -1, 1);
  EXPECT_TRUE(display.shown.cursorVisible);
  EXPECT_EQ(display.shown.cursorCol, 7);
}

TEST_F(TextScreenTest, BlankColumnsUseTheAttributeUnderTheCursor) {
  screen.writeScreen(std::string(80, 'X'), 24, 1, 0x70);
  screen.writeScreen("Y", 24, 10, 0x4F);
  // The cursor chooses both the row to blank and the attribute, here the 0x4F of the "Y" in column
  // 10.
  screen.setCursor(24, 10, -1);
  screen.blankColumns(5, 20);
  // Both ends are included: columns 5 to 20 are 16 cells, and their neighbours 4 and 21 keep their
  // X.
  EXPECT_EQ(rowText(24, 4, 21), "X" + std::string(16, ' ') + "X");
  EXPECT_EQ(display.shown.at(24, 5).attr, 0x4F);
  EXPECT_EQ(display.shown.at(24, 21).attr, 0x70);
  EXPECT_EQ(screen.cursorColumn(), 10);
}

TEST_F(TextScreenTest, BeepReachesTheDisplay) {
  screen.beep();
  EXPECT_EQ(display.beeps, 1);
}

}  // namespace
}  // namespace korva
