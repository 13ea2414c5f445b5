#include "door/profile/enter_pause.h"

#include "door/io/caller_output.h"

namespace korva::door {

void pressEnterToContinue(Door& door) {
  OutputState& out = door.out;
  out.eraseOnEnter = true;
  // The pause starts a new page itself; counting its prompt could bring up a
  // "More?" prompt right behind it.
  out.noLineCount = true;
  setOutput(door, 6, true, "Press (Enter) to continue? ", 2);
  printLine(door);
  out.noLineCount = false;
  out.lineCount = 0;
  inputLine(door);
  out.eraseOnEnter = false;
}

}  // namespace korva::door
