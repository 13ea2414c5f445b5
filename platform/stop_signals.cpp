#include "platform/stop_signals.h"

#include "platform/posix_waiter.h"

namespace korva::platform {
namespace {

constexpr int kStopSignals[] = {SIGHUP, SIGTERM, SIGINT};

// A handler can reach nothing but this, so it is the one process-wide value.
volatile std::sig_atomic_t firstStop = 0;

void onStop(int signal) {
  if (firstStop == 0) firstStop = signal;
  PosixWaiter::wake();
}

}  // namespace

PosixStopSignals::PosixStopSignals() {
  firstStop = 0;
  struct sigaction stop {};
  stop.sa_handler = onStop;
  sigemptyset(&stop.sa_mask);
  // No SA_RESTART, so that a blocked read or wait is cut short; the handler
  // goes after one use, so a second signal of a kind ends the process.
  stop.sa_flags = SA_RESETHAND;
  for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &stop, &saved_[i]);
}

PosixStopSignals::~PosixStopSignals() {
  for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &saved_[i], nullptr);
}

int PosixStopSignals::pending() const { return firstStop; }

}  // namespace korva::platform
