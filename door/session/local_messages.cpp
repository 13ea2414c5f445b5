/*
 * Clears the local screen, setting the tracked row back to 1, and writes single lines there.
 */
#include "door/session/local_messages.h"

#include "door/io/caller_output.h"

namespace korva::door {

void clearLocalScreen(Door& door) {
  door.screen.clearWholeScreen();
  door.out.localRow = 1;
  door.screen.refresh();
}

void showLocalLine(Door& door, const std::string& text, int mode) {
  writeLocalText(door, text, mode);
}

}  // namespace korva::door
