#include "platform/terminal_render.h"

#include <algorithm>
#include <array>

#include "platform/link_utf8.h"

namespace korva::platform {
namespace {

// PC colour order (blue, green, red bits) to ANSI's (red, green, blue).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Unicode of the glyphs video memory shows for bytes 0-31.
constexpr std::array<uint16_t, 32> kLowGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr uint16_t kHouse = 0x2302;  // byte 127

std::string utf8Of(uint32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

std::string moveTo(int row, int col) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

}  // namespace

std::string attributeSequence(uint8_t attr, bool colour) {
  const int fg = attr & 7, bg = (attr >> 4) & 7;
  const bool bright = (attr & 0x08) != 0, blink = (attr & 0x80) != 0;
  std::string s = "\x1b[0";
  if (colour) {
    s += ";" + std::to_string((bright ? 90 : 30) + kAnsiColour[fg]);
    s += ";" + std::to_string(40 + kAnsiColour[bg]);
  } else {
    // The monochrome adapter's reading: a background is reverse video,
    // foreground 1 on black is underlined.
    if (bright) s += ";1";
    if (bg != 0) s += ";7";
    if (bg == 0 && fg == 1) s += ";4";
  }
  if (blink) s += ";5";
  return s + "m";
}

std::string glyph(uint8_t ch, bool utf8) {
  if (!utf8) {
    // Control bytes would act on the terminal instead of showing.
    return ch < 0x20 || ch == 0x7F ? " " : std::string(1, static_cast<char>(ch));
  }
  if (ch < 0x20) return utf8Of(kLowGlyphs[ch]);
  if (ch == 0x7F) return utf8Of(kHouse);
  if (ch < 0x80) return std::string(1, static_cast<char>(ch));
  return cp437ToUtf8(std::string(1, static_cast<char>(ch)));
}

std::string render(const ScreenCells& last, const ScreenCells& next, bool fullRepaint,
                   const RenderOptions& options) {
  std::string out;
  int atRow = 0, atCol = 0;  // where the terminal's cursor is; 0 = unknown
  int attr = -1;             // the terminal's attribute; -1 = unknown
  const int rows = std::min(options.rows, kScreenRows);
  const int cols = std::min(options.cols, kScreenCols);
  for (int row = 1; row <= rows; ++row) {
    for (int col = 1; col <= cols; ++col) {
      const Cell& cell = next.at(row, col);
      if (!fullRepaint && cell == last.at(row, col)) continue;
      if (row != atRow || col != atCol) out += moveTo(row, col);
      if (cell.attr != attr) {
        out += attributeSequence(cell.attr, options.colour);
        attr = cell.attr;
      }
      out += glyph(cell.ch, options.utf8);
      atRow = row;
      // After the last column terminals differ on where the cursor is.
      atCol = col < cols ? col + 1 : 0;
    }
  }
  const bool moved = next.cursorRow != last.cursorRow || next.cursorCol != last.cursorCol;
  if (!out.empty() || moved || fullRepaint) {
    const int cursorRow = std::min(next.cursorRow, rows);
    const int cursorCol = std::min(next.cursorCol, cols);
    if (cursorRow != atRow || cursorCol != atCol) out += moveTo(cursorRow, cursorCol);
  }
  if (fullRepaint || next.cursorVisible != last.cursorVisible) {
    out += next.cursorVisible ? "\x1b[?25h" : "\x1b[?25l";
  }
  return out;
}

}  // namespace korva::platform
