#include "platform/terminal_size.h"

#include <sys/ioctl.h>

#include "platform/posix_waiter.h"

namespace korva::platform {
namespace {

// A handler can reach nothing else, so the flag is process-wide.
volatile std::sig_atomic_t resized = 0;

void onResize(int) {
  resized = 1;
  PosixWaiter::wake();
}

}  // namespace

TerminalSize terminalSize(int fd) {
  winsize ws{};
  if (::ioctl(fd, TIOCGWINSZ, &ws) != 0) return {};
  return {ws.ws_row, ws.ws_col};
}

ResizeSignal::ResizeSignal() {
  struct sigaction handler {};
  handler.sa_handler = onResize;
  sigemptyset(&handler.sa_mask);
  // SA_RESTART: a resize is no reason for a read or write to fail.
  handler.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &handler, &saved_);
}

ResizeSignal::~ResizeSignal() { sigaction(SIGWINCH, &saved_, nullptr); }

bool ResizeSignal::taken() {
  if (resized == 0) return false;
  resized = 0;
  return true;
}

}  // namespace korva::platform
