#include "door/session/local_messages.h"

#include "door/io/caller_output.h"

namespace korva::door {

void clearLocalScreen(Door& door) {
  door.screen.clearWholeScreen();
  door.out.localRow = 1;
  door.screen.refresh();
}

void showLocalLine(Door& door, const std::string& text, int mode) {
  door.out.outText = text;
  door.out.outMode = mode;
  writeLocal(door);
  door.out.outMode = 0;
  door.screen.refresh();
}

}  // namespace korva::door
