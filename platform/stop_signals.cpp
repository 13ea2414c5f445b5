#include "platform/stop_signals.h"

#include <csignal>

#include "platform/posix_waiter.h"

namespace korva::platform {
namespace {

volatile std::sig_atomic_t noted = 0;

// A terminal's signal keys come from the kernel; kill() from a process says
// who sent it.
void onStop(int signal, siginfo_t* info, void*) {
  const bool typed = (signal == SIGINT || signal == SIGQUIT) && info != nullptr &&
                     info->si_code == SI_KERNEL;
  if (typed) return;
  if (noted == 0) noted = signal;
  PosixWaiter::wake();
}

}  // namespace

// No SA_RESTART: a signal must cut a blocked poll or write short.
void installStopSignals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  struct sigaction stop {};
  stop.sa_sigaction = onStop;
  stop.sa_flags = SA_SIGINFO;
  sigemptyset(&stop.sa_mask);
  for (int signal : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) sigaction(signal, &stop, nullptr);
}

int stopSignal() { return noted; }

}  // namespace korva::platform
