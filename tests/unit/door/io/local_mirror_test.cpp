/*
 * Drives the mirror of the caller's output on the local screen and reads the result back from the
 * screen's cells. The mirror writes into rows 1 to 23 and scrolls them, while the rows below keep
 * their text. The tests change the shared flags after the mirror is built, and it follows them:
 * with the display off the cells stay as they were, yet the current row can still be moved.
 */
#include "door/io/local_mirror.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_display.h"

namespace korva::door {
namespace {

struct LocalMirrorTest : ::testing::Test {
  // The row's text without its trailing blanks.
  std::string rowText(int row) const {
    std::string text;
    for (int col = 1; col <= platform::kScreenCols; ++col) {
      text += static_cast<char>(screen.cells().at(row, col).ch);
    }
    // On a blank row nothing is found, and npos + 1 wraps to 0, so the result is an empty string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  test::FakeDisplay display;
  TextScreen screen{display};
  SysopFlags flags;
  LocalMirror mirror{screen, flags};
};

TEST_F(LocalMirrorTest, LinesFillTheWindowAndScrollItBelowRowTwentyThree) {
  screen.writeScreen("status", 24, 1, 0x70);
  for (int n = 1; n <= 25; ++n) mirror.write("line " + std::to_string(n), LineEnd::kNewLine);
  EXPECT_EQ(mirror.row(), 23);
  EXPECT_EQ(rowText(1), "line 4");
  EXPECT_EQ(rowText(22), "line 25");
  EXPECT_EQ(rowText(23), "");
  EXPECT_EQ(rowText(24), "status");  // the status rows stay
  mirror.setAttribute(0x1E);
  mirror.write("ab", LineEnd::kStay);
  mirror.write("c", LineEnd::kStay);
  EXPECT_EQ(rowText(23), "abc");
  EXPECT_EQ(screen.cells().at(23, 3).attr, 0x1E);
  EXPECT_EQ(screen.cursorColumn(), 4);
  mirror.takeBackChar(true);
  EXPECT_EQ(rowText(23), "ab");
  EXPECT_EQ(screen.cursorColumn(), 3);
}

TEST_F(LocalMirrorTest, WithTheDisplayOffNothingIsDrawnButTheRowFollows) {
  mirror.write("shown", LineEnd::kNewLine);
  flags.displayOn = false;
  const int shows = display.shows;
  mirror.write("hidden", LineEnd::kNewLine);
  mirror.showField("(   )", 14);
  mirror.redrawAnswer(0, "abc", 14);
  mirror.eraseLine();
  mirror.release();
  EXPECT_EQ(display.shows, shows);
  EXPECT_EQ(rowText(1), "shown");
  EXPECT_EQ(rowText(2), "");
  EXPECT_EQ(mirror.attribute(), 7);
  mirror.blankRows(5, 23);
  mirror.moveTo(5);
  EXPECT_EQ(mirror.row(), 5);
  mirror.clearWindow();
  EXPECT_EQ(mirror.row(), 1);
  EXPECT_EQ(rowText(1), "shown");
}

TEST_F(LocalMirrorTest, RowsBelowAHeadingAreBlankedAndAnAnswerRedrawn) {
  for (int n = 1; n <= 6; ++n) mirror.write("row " + std::to_string(n), LineEnd::kNewLine);
  mirror.blankRows(3, 30);  // a page longer than the window stops at its last row
  mirror.moveTo(3);
  EXPECT_EQ(rowText(2), "row 2");
  EXPECT_EQ(rowText(3), "");
  EXPECT_EQ(rowText(6), "");
  EXPECT_EQ(mirror.row(), 3);
  mirror.write("Name? ", LineEnd::kStay);
  mirror.showField("(     )", 14);
  EXPECT_EQ(screen.cursorColumn(), 8);  // inside the brackets
  mirror.write("abcd", LineEnd::kStay);
  // The 4 is the length of the answer on screen: the cursor goes back from column 12 to 8, "XY"
  // replaces "abcd" with blanks over the rest, and the cursor ends behind the new text, at 10.
  mirror.redrawAnswer(4, "XY", 11);
  EXPECT_EQ(rowText(3), "Name? (XY   )");
  EXPECT_EQ(screen.cells().at(3, 8).attr, 11);
  EXPECT_EQ(screen.cursorColumn(), 10);
}

}  // namespace
}  // namespace korva::door
