#include "platform/posix_waiter.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>

namespace korva::platform {
namespace {

// The write end of the wake-up pipe. A signal handler can reach nothing
// else, so it is the one process-wide value here.
std::atomic<int> wakeWrite{-1};

}  // namespace

PosixWaiter::PosixWaiter() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeRead_ = fds[0];
    wakeWrite.store(fds[1]);
  }
}

PosixWaiter::~PosixWaiter() {
  int write = wakeWrite.exchange(-1);
  if (write >= 0) ::close(write);
  if (wakeRead_ >= 0) ::close(wakeRead_);
}

void PosixWaiter::watch(int fd) {
  if (fd >= 0 && std::find(fds_.begin(), fds_.end(), fd) == fds_.end()) fds_.push_back(fd);
}

void PosixWaiter::unwatch(int fd) {
  fds_.erase(std::remove(fds_.begin(), fds_.end(), fd), fds_.end());
}

void PosixWaiter::wake() {
  int fd = wakeWrite.load();
  if (fd >= 0) {
    const int saved = errno;
    (void)!::write(fd, "!", 1);  // a full pipe already holds a wake-up
    errno = saved;
  }
}

void PosixWaiter::drainWakeups() {
  char buffer[64];
  while (wakeRead_ >= 0 && ::read(wakeRead_, buffer, sizeof buffer) > 0) {
  }
}

void PosixWaiter::waitForInput(int timeoutMs) {
  std::vector<pollfd> polled;
  for (int fd : fds_) polled.push_back({fd, POLLIN, 0});
  if (link_ != nullptr && link_->pollDescriptor() >= 0) {
    polled.push_back({link_->pollDescriptor(), POLLIN, 0});
  }
  if (wakeRead_ >= 0) polled.push_back({wakeRead_, POLLIN, 0});
  // A signal (EINTR) ends the wait like input does: the caller looks again.
  ::poll(polled.data(), polled.size(), std::max(timeoutMs, 0));
  drainWakeups();
  if (afterWait_) afterWait_();
}

void PosixWaiter::sleepMs(int ms) {
  if (ms <= 0) return;
  timespec left{ms / 1000, (ms % 1000) * 1'000'000L};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace korva::platform
