// Waits shared by both programs. They block in the platform's Waiter, so an
// idle program costs no CPU.
#pragma once

#include "platform/platform.h"

namespace korva {

// Waits until the time of day has passed n more seconds (across midnight).
void pauseSeconds(platform::Platform& platform, int seconds);
// Gives up the processor until input may be there or `ms` have passed; every
// poll loop that found nothing calls it.
void releaseTimeSlice(platform::Platform& platform, int ms = 50);

}  // namespace korva
