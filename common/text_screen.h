// The local text screen: video memory of 80 x 25 cells that every write goes
// to, shown through the platform's Display after each change.
#pragma once

#include <string>

#include "platform/display.h"
#include "platform/screen_cells.h"

namespace korva {

// Whether setCursor shows the cursor, hides it, or leaves it as it is.
enum CursorShow : int { kCursorAsItIs = -1, kCursorHidden = 0, kCursorShown = 1 };

class TextScreen {
 public:
  explicit TextScreen(platform::Display& display) : display_(display) {}

  // Stores text with `attr` from (row, col); past column 80 it goes on at the
  // next row. The cursor does not move.
  void writeScreen(const std::string& text, int row, int col, int attr);
  // Scrolls rows 1 to 23 up one line; the new row 23 is blank in attribute 7.
  void scrollWindow();
  // Blanks rows 1 to 23 and homes the cursor.
  void clearWindow();
  void clearWholeScreen();
  // Negative arguments are "omitted"; `visible` is a CursorShow.
  void setCursor(int row, int col, int visible);
  int cursorColumn() const { return cells_.cursorCol; }
  int cursorRow() const { return cells_.cursorRow; }
  // Blanks columns of the cursor's row in the attribute under the cursor.
  void blankColumns(int from, int to);
  void beep() { display_.beep(); }

  const platform::ScreenCells& cells() const { return cells_; }
  // Sends pending changes to the display.
  void refresh() {
    if (!unshown_) display_.show(cells_);
  }
  // While on, changes are stored without being shown; the first refresh
  // after it is off shows them all.
  void keepChangesUnshown(bool on) { unshown_ = on; }

 private:
  platform::Display& display_;
  platform::ScreenCells cells_;
  bool unshown_ = false;
};

}  // namespace korva
