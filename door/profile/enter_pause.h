// The "Press (Enter) to continue? " pause of the listings and reports.
#pragma once

#include "door/door.h"

namespace korva::door {

// Prints the prompt in colour 6, bright, leaving the caller in the input
// colour, waits for Enter and erases the prompt. The page count starts anew.
void pressEnterToContinue(Door& door);

}  // namespace korva::door
