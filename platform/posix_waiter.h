// Waits in poll(): on the sysop's keyboard, the caller's link and a pipe
// that signal handlers write to, so that no wait spins and a signal ends a
// wait at once instead of at its timeout.
#pragma once

#include <functional>
#include <vector>

#include "platform/link.h"
#include "platform/waiter.h"

namespace korva::platform {

class PosixWaiter : public Waiter {
 public:
  PosixWaiter();
  ~PosixWaiter() override;
  PosixWaiter(const PosixWaiter&) = delete;
  PosixWaiter& operator=(const PosixWaiter&) = delete;

  // A descriptor whose input ends a wait (the keyboard's).
  void watch(int fd);
  void unwatch(int fd);
  // The link's pollDescriptor() is asked afresh at each wait, since the link
  // opens and closes during the run.
  void watchLink(const Link& link) { link_ = &link; }
  // Runs `task` (when set) each time a wait ends, outside any signal
  // handler.
  void afterEachWait(std::function<void()> task) { afterWait_ = std::move(task); }

  // Ends the wait in progress, or the next one. Async-signal-safe: signal
  // handlers call it.
  static void wake();

  void waitForInput(int timeoutMs) override;
  void sleepMs(int ms) override;

 private:
  void drainWakeups();

  std::vector<int> fds_;
  const Link* link_ = nullptr;
  std::function<void()> afterWait_;
  int wakeRead_ = -1;
};

}  // namespace korva::platform
