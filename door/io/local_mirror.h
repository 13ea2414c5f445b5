// The local window that mirrors the caller's screen: rows 1 to 23 of the
// local screen, drawn while the sysop's display is on. It keeps the row
// output goes to and the attribute it is drawn in; a new line past row 23
// scrolls the window. Nothing is drawn while the display is off, but the
// row and the attribute still follow the output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/text_screen.h"
#include "door/io/caller_encoder.h"
#include "door/io/caller_setup.h"

namespace korva::door {

class LocalMirror {
 public:
  // `flags` is the console's: the sysop's display key turns the mirror on
  // and off.
  LocalMirror(TextScreen& screen, const SysopFlags& flags) : screen_(screen), flags_(flags) {}

  bool on() const { return flags_.displayOn; }
  int row() const { return row_; }
  uint8_t attribute() const { return attribute_; }
  void setAttribute(uint8_t attribute) { attribute_ = attribute; }

  // `text` at the cursor; a new line ends the row, a text that stays leaves
  // the cursor behind it.
  void write(std::string_view text, LineEnd end);
  // Blanks the row's first columns, as the caller's line is erased.
  void eraseLine();
  void clearWindow();
  // The whole screen blank, status rows too; the cursor shown when `cursor`.
  void clearWholeScreen(CursorShow cursor);
  // Rows `firstRow` to `lastRow` (at most the window's last) blanked from
  // the bottom up, the cursor at `firstRow`; output goes on there once
  // moved to it.
  void blankRows(int firstRow, int lastRow);
  void moveTo(int row) { row_ = row; }
  // The field of an answer drawn in `attribute`, the cursor inside it.
  void showField(const std::string& field, uint8_t attribute);
  // The character before the cursor blanked: on the output's row
  // (`onOutputRow`, shown at once) or on the cursor's (left unshown).
  void takeBackChar(bool onOutputRow);
  // The answer's columns drawn again in `attribute`: back over the
  // `shownBefore` columns shown, `shown`, blanks over the rest of the old.
  void redrawAnswer(size_t shownBefore, const std::string& shown, uint8_t attribute);
  // The status rows blanked at the end of the run, the cursor back.
  void release();

 private:
  TextScreen& screen_;
  const SysopFlags& flags_;
  int row_ = 1;
  uint8_t attribute_ = 7;
};

}  // namespace korva::door
