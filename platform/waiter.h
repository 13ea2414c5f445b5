// Blocking waits. Nothing in the programs spins: a poll loop that found no
// input calls waitForInput, which returns when the caller's link or the local
// keyboard has something, a signal arrived, or the time is up.
#pragma once

namespace korva::platform {

class Waiter {
 public:
  virtual ~Waiter() = default;
  virtual void waitForInput(int timeoutMs) = 0;
  // Plain sleep that no input cuts short.
  virtual void sleepMs(int ms) = 0;
};

}  // namespace korva::platform
