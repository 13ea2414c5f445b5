// One answer as the caller types it, with no I/O: keys in, the answer and
// what each key changes on the line out. The terminal draws the changes on
// the caller's screen and the local one.
//
// Printable keys are taken up to the field's length (the first one only
// from the field's first characters, in any case); Backspace and Delete
// take the last character back, ESC all of them; Enter completes the
// answer; other keys do nothing. An answer that would run past the line's
// end scrolls within it: a "<" at the field's start stands for what is out
// of sight, and the view moves by half its width at a time, so most keys
// are echoed as they come.
#pragma once

#include <cstddef>
#include <string>

namespace korva::door {

// An answer the caller types.
struct Field {
  int maxLength = 12;
  std::string firstChars;  // the characters an answer may start with; empty: any
  bool box = false;        // draw the field's brackets for an ANSI caller first
  bool password = false;   // echo dots
  bool keepCase = false;   // the answer as typed, not upper-cased
  // The brackets' width, when an answer may be longer than they are (0:
  // maxLength): the answer then runs on past them.
  int boxWidth = 0;
  // The column (from 1) the field starts at, after its prompt; 0 when not
  // known. An answer that would run past the line's end there scrolls
  // within the line instead.
  int column = 0;
};

// What one key changes on the line, in this order: the shown part drawn
// anew, characters taken back one at a time, one character echoed.
struct LineEdit {
  bool enter = false;
  bool redrawn = false;
  size_t shownBefore = 0;  // the columns the answer took before the key
  std::string shown;       // what the line shows of the answer now
  int erased = 0;
  char echo = 0;  // 0: none
};

// The caller's bytes of a redraw: back over what was shown, the new part,
// blanks over what is left of the old one and back over them.
std::string redrawBytes(size_t shownBefore, const std::string& shown);
// The caller's bytes of one character taken back.
inline constexpr const char* kEraseBytes = "\b \b";

class LineEditor {
 public:
  // `boxShown`: the field's brackets stand on the line before the answer.
  LineEditor(const Field& field, bool boxShown);

  LineEdit key(int key);
  // As typed, or upper-cased unless the field keeps the case.
  std::string answer() const;

 private:
  bool accepts(int key) const;
  std::string shown() const;
  size_t shownSize(size_t textSize) const { return (from_ > 0 ? 1 : 0) + textSize - from_; }

  Field field_;
  size_t width_;     // the columns the line has for the answer
  size_t from_ = 0;  // of the first character shown after the "<"
  std::string text_;
};

}  // namespace korva::door
