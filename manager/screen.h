// The manager's screen. Rows and columns are 1-based; the cursor does not
// move. Every wait calls refreshScreen first, so what a command wrote is
// shown before it waits, whatever the screen's own refresh policy. Writing
// never ends the run: stop signals are asked for in the loops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace korva::manager {

struct ManagerRun;

// The progress marker "»" and the horizontal rule character.
inline constexpr char kMarker = '\xAF';
inline constexpr char kRuleChar = '\xC4';

void writeAt(ManagerRun& m, const std::string& text, int row, int col, int attr);
void refreshScreen(ManagerRun& m);
// The number at row and column in the value attribute, blanks after it up to
// `width` (a longer number is written whole).
void showNumber(ManagerRun& m, int64_t n, int row, int col, size_t width);
// Command title on row 1 over the frame, in the frame attribute.
void showCommandTitle(ManagerRun& m, const std::string& title, int col);
// The board's name (and " - Node n") centred in 71 columns.
std::string boardTitleLine(const ManagerRun& m);
// boardTitleLine on row 3 at column 5 in the board-title attribute.
void showBoardTitle(ManagerRun& m);

}  // namespace korva::manager
