/*
 * Keeps an image of the screen's cells in memory, changes it there and then hands the whole of it
 * to the display. Rows and columns are 1-based for callers, while the `cells` array is indexed
 * from 0. The window operations cover rows 1 to 23 and leave the two rows below them alone.
 */
#include "common/text_screen.h"

namespace korva {
namespace {

constexpr int kWindowRows = 23;
constexpr uint8_t kBlankAttr = 0x07;

void blankRow(platform::ScreenCells& cells, int row, uint8_t attr) {
  for (auto& cell : cells.cells[row - 1]) cell = platform::Cell{' ', attr};
}

}  // namespace

void TextScreen::writeScreen(const std::string& text, int row, int col, int attr) {
  // A row past 25 is let through, but the loop then stores nothing.
  if (row < 1 || col < 1 || col > platform::kScreenCols) return;
  for (char ch : text) {
    if (col > platform::kScreenCols) {
      col = 1;
      ++row;
    }
    // Video memory ends after row 25; the rest of the text has nowhere to go.
    if (row > platform::kScreenRows) break;
    cells_.at(row, col++) = platform::Cell{static_cast<uint8_t>(ch), static_cast<uint8_t>(attr)};
  }
  refresh();
}

void TextScreen::scrollWindow() {
  // Goes from top to bottom, so each row is copied before it is overwritten.
  for (int row = 1; row < kWindowRows; ++row) cells_.cells[row - 1] = cells_.cells[row];
  blankRow(cells_, kWindowRows, kBlankAttr);
  refresh();
}

void TextScreen::clearWindow() {
  for (int row = 1; row <= kWindowRows; ++row) blankRow(cells_, row, kBlankAttr);
  cells_.cursorRow = 1;
  cells_.cursorCol = 1;
  refresh();
}

void TextScreen::clearWholeScreen() {
  for (int row = 1; row <= platform::kScreenRows; ++row) blankRow(cells_, row, kBlankAttr);
  cells_.cursorRow = 1;
  cells_.cursorCol = 1;
  refresh();
}

void TextScreen::setCursor(int row, int col, int visible) {
  // An argument out of range, such as -1, leaves its own setting unchanged.
  if (row >= 1 && row <= platform::kScreenRows) cells_.cursorRow = row;
  if (col >= 1 && col <= platform::kScreenCols) cells_.cursorCol = col;
  if (visible == 0 || visible == 1) cells_.cursorVisible = visible == 1;
  refresh();
}

void TextScreen::blankColumns(int from, int to) {
  // Both ends are clamped to the row; if `from` is then past `to`, nothing is blanked.
  if (from < 1) from = 1;
  if (to > platform::kScreenCols) to = platform::kScreenCols;
  const uint8_t attr = cells_.at(cells_.cursorRow, cells_.cursorCol).attr;
  for (int col = from; col <= to; ++col) {
    cells_.at(cells_.cursorRow, col) = platform::Cell{' ', attr};
  }
  refresh();
}

}  // namespace korva
