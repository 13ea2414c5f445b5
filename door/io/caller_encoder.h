// The bytes of what the caller is sent, apart from the text itself: the
// colour of each printed text as a full ANSI sequence before it (nothing
// without colour, nothing at all in a local session), the line ends, the
// erase and clear sequences, the brackets of an input field and the colour
// codes of a display file's line. It holds the colour last given and the
// one "@X00" saved; it sends nothing itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "door/io/caller_setup.h"
#include "door/io/color_codes.h"
#include "door/io/styles.h"

namespace korva::door {

// A colour as the PC shows it: foreground 0-7 (bright or not) on
// background 0-7, blinking or not.
struct TextColor {
  int foreground = 7;
  bool bright = false;
  int background = 0;
  bool blink = false;

  static TextColor of(Style style) {
    return {static_cast<int>(style.color), style.bright, 0, false};
  }
  // The attribute of a local screen cell in this colour.
  uint8_t attribute() const {
    return static_cast<uint8_t>(foreground + (bright ? 8 : 0) + (blink ? 128 : 0) +
                                (background & 7) * 16);
  }
};

// Ends a blinking or coloured background before the next colour, and a
// display file's line whose colour has a background.
inline constexpr std::string_view kResetSequence = "\x1b[0m";
// The columns a line's erase blanks on a terminal without ANSI.
inline constexpr int kEraseColumns = 60;

// A display file's line in its colours: what the caller is sent, and the
// local screen's line: its lead in the local screen's attribute as it is,
// then each code's text with the attribute of its colour.
struct ColoredLine {
  struct Piece {
    std::string text;
    uint8_t attribute;
  };
  std::string bytes;
  std::string lead;
  std::vector<Piece> coded;
};

class CallerEncoder {
 public:
  void setUp(const CallerLine& line, const InputColor& input) {
    line_ = line;
    inputSequence_ = input.sequence;
  }

  const TextColor& current() const { return current_; }
  // `color` becomes the current colour. Its sequence,
  // "ESC[<1 bright, else 0>;3<fg>;4<bg>[;5 blink]m", for a remote caller;
  // empty in a local session.
  std::string take(const TextColor& color);
  // CR LF, nothing, or the host's input colour.
  std::string lineEnd(LineEnd end) const;
  // Back to the line's start, its text erased: ESC[K for an ANSI terminal,
  // else blanks over its first kEraseColumns columns.
  std::string eraseLine() const;
  // ESC[2J ESC[H for an ANSI terminal, else a form feed.
  std::string clearScreen() const;
  // The field's brackets in bright yellow (for a colour caller) and the
  // cursor moved back into them, then the input colour.
  std::string inputField(int width) const;
  // The caller's colour back as the door found it: the host's input colour.
  const std::string& inputSequence() const { return inputSequence_; }

  // A display file's line with colour codes, for a caller with colour: the
  // text before the first code in the current colour, then each code's
  // text in its colour after a reset (ESC[0m) and the code's full
  // sequence. A code's digit that is not hexadecimal keeps the colour's
  // part as it was; "@X00" saves the current colour and gives grey on
  // black, "@XFF" brings the saved one back. The colour of the last code
  // stays current.
  ColoredLine colorCoded(const ColorLine& line);

 private:
  void applyCode(int background, int foreground);

  CallerLine line_;
  std::string inputSequence_;
  TextColor current_;
  TextColor saved_;
};

}  // namespace korva::door
