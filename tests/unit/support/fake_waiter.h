// Waits that advance a FakeClock instead of sleeping. Events scheduled at a
// monotonic time (a key typed, a byte from the caller) run when the clock
// reaches them; waitForInput returns early at an event, sleepMs does not.
#pragma once

#include <functional>
#include <map>

#include "platform/waiter.h"
#include "support/fake_clock.h"

namespace korva::test {

class FakeWaiter : public platform::Waiter {
 public:
  explicit FakeWaiter(FakeClock& clock) : clock_(clock) {}

  // Runs `event` once the clock is `afterMs` past its time now.
  void at(int64_t afterMs, std::function<void()> event) {
    events_.emplace(clock_.monotonicMs() + afterMs, std::move(event));
  }

  void waitForInput(int timeoutMs) override {
    ++waits;
    advance(timeoutMs, true);
  }
  void sleepMs(int ms) override {
    ++sleeps;
    advance(ms, false);
  }

  int waits = 0;
  int sleeps = 0;
  int64_t waitedMs = 0;

 private:
  void advance(int ms, bool stopAtEvent) {
    const int64_t end = clock_.monotonicMs() + (ms > 0 ? ms : 0);
    while (!events_.empty() && events_.begin()->first <= end) {
      auto first = events_.begin();
      step(first->first - clock_.monotonicMs());
      auto event = std::move(first->second);
      events_.erase(first);
      event();
      if (stopAtEvent) return;
    }
    step(end - clock_.monotonicMs());
  }
  void step(int64_t ms) {
    if (ms <= 0) return;
    clock_.advanceMs(ms);
    waitedMs += ms;
  }

  FakeClock& clock_;
  std::multimap<int64_t, std::function<void()>> events_;
};

}  // namespace korva::test
