/*
 * Picks one of two constant palettes by adapter class; an unlisted class gets monochrome.
 */
#include "manager/palette.h"

namespace korva::manager {

Palette paletteFor(int adapterClass) {
  switch (adapterClass) {
    case 3:
    case 5:
    case 7:
    case 9:
    case 10:
    case 11:
      return kColourPalette;
    default:
      return kMonoPalette;
  }
}

}  // namespace korva::manager
