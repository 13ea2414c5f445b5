// The system's local date and time, and CLOCK_MONOTONIC for waits.
#pragma once

#include "platform/clock.h"

namespace korva::platform {

class PosixClock : public Clock {
 public:
  DateTime now() override;
  int64_t monotonicMs() override;
};

}  // namespace korva::platform
