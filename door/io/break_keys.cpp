/*
 * Drops Ctrl-C from the local keyboard while the break keys are hooked; other keys, and Ctrl-C
 * once unhooked, pass through unchanged.
 */
#include "door/io/local_console.h"

namespace korva::door {

namespace {
constexpr int kCtrlC = 3;
}

void hookBreakKeys(Door& door) { door.console.breakKeysHooked = true; }

void unhookBreakKeys(Door& door) { door.console.breakKeysHooked = false; }

int readLocalKey(Door& door) {
  int key = door.platform.keyboard.readKey();
  while (key == kCtrlC && door.console.breakKeysHooked) key = door.platform.keyboard.readKey();
  return key;
}

}  // namespace korva::door
