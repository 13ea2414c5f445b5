// How a line looks on the caller's screen: its colour and how it ends.
#pragma once

#include <cstdint>

namespace korva::door {

// The PC's colours 0 to 7; bright ones are 8 to 15 (bright brown is yellow).
enum class PcColor : uint8_t { kBlack, kBlue, kGreen, kCyan, kRed, kMagenta, kBrown, kWhite };

// The ANSI colour digit of PC colour 0..7. The table is its own inverse, so
// it also turns an ANSI colour digit (code minus 30) into the PC colour.
constexpr int ansiColorDigit(int color) {
  constexpr int kDigits[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kDigits[color & 7];
}

// A printed text's colour: a PC colour, bright or not, on black.
struct Style {
  PcColor color = PcColor::kWhite;
  bool bright = false;
};

// The door's kinds of lines.
inline constexpr Style kPlainStyle{PcColor::kWhite, false};    // grey: blank lines
inline constexpr Style kPromptStyle{PcColor::kBrown, true};    // questions and pauses
inline constexpr Style kErrorStyle{PcColor::kRed, true};       // refusals and errors
inline constexpr Style kMessageStyle{PcColor::kWhite, true};   // what a command answers
inline constexpr Style kNoticeStyle{PcColor::kCyan, true};     // information, "no matches"
inline constexpr Style kProgressStyle{PcColor::kGreen, true};  // "Searching", rules, dots

// How a printed text ends.
enum class LineEnd {
  kNewLine,     // CR LF: what follows starts a line of its own
  kStay,        // nothing: what follows goes on in the same line
  kInputColor,  // the host's input colour, in which the caller's answer follows
};

}  // namespace korva::door
