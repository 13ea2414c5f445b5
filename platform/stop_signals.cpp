#include "platform/stop_signals.h"

#include <iterator>

#include "platform/posix_waiter.h"

namespace korva::platform {
namespace {

// SIGPIPE first: it is ignored, the others are handled.
constexpr int kSignals[] = {SIGPIPE, SIGHUP, SIGTERM, SIGINT, SIGQUIT};

// A handler can reach nothing but these, so they are the process-wide values.
volatile std::sig_atomic_t firstStop = 0;
volatile std::sig_atomic_t typedBreakKeysReachNothing = 0;
struct sigaction handler {};

// The kernel sends a terminal's signal keys; kill() from a process says who
// sent it. A typed key that reaches nothing gets the handler back, which
// SA_RESETHAND took away on the way in.
void onStop(int signal, siginfo_t* info, void*) {
  const bool typed =
      (signal == SIGINT || signal == SIGQUIT) && info != nullptr && info->si_code == SI_KERNEL;
  if (typed && typedBreakKeysReachNothing) {
    sigaction(signal, &handler, nullptr);
    return;
  }
  if (firstStop == 0) firstStop = signal;
  PosixWaiter::wake();
}

}  // namespace

PosixStopSignals::PosixStopSignals(BreakKeys breakKeys) {
  firstStop = 0;
  typedBreakKeysReachNothing = breakKeys == BreakKeys::kReachNothing;
  handler.sa_sigaction = onStop;
  sigemptyset(&handler.sa_mask);
  // No SA_RESTART, so that a blocked read or wait is cut short; the handler
  // goes after one use, so a second signal of a kind ends the process.
  handler.sa_flags = SA_SIGINFO | SA_RESETHAND;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    sigaction(kSignals[i], i == 0 ? &ignore : &handler, &saved_[i]);
  }
}

PosixStopSignals::~PosixStopSignals() {
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &saved_[i], nullptr);
  firstStop = 0;
}

int PosixStopSignals::noted() { return firstStop; }

}  // namespace korva::platform
