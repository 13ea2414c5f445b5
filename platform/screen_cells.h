// The text video memory: 80 x 25 cells of CP437 character and PC attribute,
// with a cursor. A plain value; rows and columns are 1-based.
#pragma once

#include <array>
#include <cstdint>

namespace korva::platform {

constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

struct ScreenCells {
  std::array<std::array<Cell, kScreenCols>, kScreenRows> cells{};
  int cursorRow = 1;
  int cursorCol = 1;
  bool cursorVisible = true;

  Cell& at(int row, int col) { return cells[row - 1][col - 1]; }
  const Cell& at(int row, int col) const { return cells[row - 1][col - 1]; }
  bool operator==(const ScreenCells&) const = default;
};

}  // namespace korva::platform
