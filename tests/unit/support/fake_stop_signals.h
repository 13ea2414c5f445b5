// Stop signals a test sends: `signal` once set, or what `when` says.
#pragma once

#include <functional>

#include "platform/stop_signals.h"

namespace korva::test {

class FakeStopSignals : public platform::StopSignals {
 public:
  int pending() const override { return when ? when() : signal; }
  int signal = 0;
  std::function<int()> when;
};

}  // namespace korva::test
