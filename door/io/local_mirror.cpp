/*
 * Draws the session's output on the local screen at a row kept here, while the column is read back
 * from the screen's cursor. Each drawing step therefore has to leave the cursor where the next one
 * starts. With the display off the steps draw nothing, except clearWholeScreen, which does not
 * ask. clearWindow goes back to row 1 in either case.
 */
#include "door/io/local_mirror.h"

#include <algorithm>

namespace korva::door {

namespace {

constexpr int kLastWindowRow = 23;
constexpr int kScreenWidth = 80;

}  // namespace

void LocalMirror::write(std::string_view text, LineEnd end) {
  if (!on()) return;
  const std::string bytes(text);
  if (end == LineEnd::kNewLine) {
    screen_.writeScreen(bytes, row_, 1, attribute_);
    // A line ended on row 22 moves on to row 23 without scrolling; one ended on row 23 scrolls the
    // window and the output stays on 23.
    if (row_ > kLastWindowRow - 1) {
      screen_.scrollWindow();
      row_ = kLastWindowRow;
    } else {
      ++row_;
    }
    screen_.setCursor(row_, 1, kCursorHidden);
  } else {
    const int column = screen_.cursorColumn();
    screen_.writeScreen(bytes, row_, column, attribute_);
    screen_.setCursor(row_, column + static_cast<int>(bytes.size()), kCursorShown);
  }
  screen_.refresh();
}

void LocalMirror::eraseLine() {
  if (!on()) return;
  screen_.setCursor(row_, 1, kCursorAsItIs);
  screen_.blankColumns(1, kEraseColumns);
  screen_.refresh();
}

void LocalMirror::clearWindow() {
  if (on()) {
    screen_.clearWindow();
    screen_.refresh();
  }
  row_ = 1;
}

void LocalMirror::clearWholeScreen(CursorShow cursor) {
  screen_.clearWholeScreen();
  if (cursor != kCursorAsItIs) screen_.setCursor(1, 1, cursor);
  row_ = 1;
}

void LocalMirror::blankRows(int firstRow, int lastRow) {
  if (on()) {
    // A `lastRow` of 25 is cut to 23, which keeps the status rows. A `firstRow` past 23 blanks
    // nothing, but the cursor still moves there.
    for (int row = std::min(lastRow, kLastWindowRow); row >= firstRow; --row) {
      screen_.writeScreen(std::string(kScreenWidth, ' '), row, 1, 7);
    }
    screen_.setCursor(firstRow, 1, kCursorAsItIs);
  }
}

void LocalMirror::showField(const std::string& field, uint8_t attribute) {
  if (!on()) return;
  // Read before the write, which leaves the cursor behind the field: a field drawn from column 10
  // gets its cursor at column 11.
  const int column = screen_.cursorColumn();
  attribute_ = attribute;
  write(field, LineEnd::kStay);
  screen_.setCursor(row_, column + 1, kCursorShown);
  screen_.refresh();
}

void LocalMirror::takeBackChar(bool onOutputRow) {
  if (!on()) return;
  const int column = screen_.cursorColumn();
  // At column 1 nothing is taken back; the step never goes up to the row above.
  if (column <= 1) return;
  const int row = onOutputRow ? row_ : screen_.cursorRow();
  screen_.writeScreen(" ", row, column - 1, 7);
  screen_.setCursor(row, column - 1, kCursorAsItIs);
  if (onOutputRow) screen_.refresh();
}

void LocalMirror::redrawAnswer(size_t shownBefore, const std::string& shown, uint8_t attribute) {
  if (!on()) return;
  // With 10 columns shown, the cursor at column 30 and "<abc" as the new part, drawing starts at
  // column 20, 6 blanks cover the rest and the cursor ends at column 24.
  const size_t blanks = shownBefore > shown.size() ? shownBefore - shown.size() : 0;
  const int column = std::max(1, screen_.cursorColumn() - static_cast<int>(shownBefore));
  attribute_ = attribute;
  screen_.writeScreen(shown + std::string(blanks, ' '), row_, column, attribute_);
  screen_.setCursor(row_, column + static_cast<int>(shown.size()), kCursorShown);
  screen_.refresh();
}

void LocalMirror::release() {
  if (!on()) return;
  screen_.writeScreen(std::string(kScreenWidth, ' '), 24, 1, 7);
  screen_.writeScreen(std::string(kScreenWidth, ' '), 25, 1, 7);
  screen_.setCursor(-1, -1, kCursorShown);
  screen_.refresh();
}

}  // namespace korva::door
