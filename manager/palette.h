// The text attributes of the manager screen's roles, in colour or
// monochrome as the display can show them.
#pragma once

namespace korva::manager {

struct Palette {
  int frame;       // frame, command titles, cleared areas
  int label;       // labels, prompts, an input field's final look
  int boardTitle;  // board title line, banner row
  int marker;      // the blinking progress marker
  int value;       // values, usage lines
  int pressKey;    // " Press any key to continue "
  int messageBox;
  int explanation;  // usage explanations
  int editing;      // an input field while it is edited
};

inline constexpr Palette kColourPalette{31, 27, 113, 159, 31, 78, 79, 27, 112};
inline constexpr Palette kMonoPalette{7, 15, 112, 135, 15, 112, 112, 7, 112};

// Colour for adapter classes 3, 5, 7, 9, 10 and 11, else monochrome.
Palette paletteFor(int adapterClass);

}  // namespace korva::manager
