#include "platform/posix_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace korva::platform {
namespace {

constexpr size_t kKeysHeld = 4096;

}  // namespace

PosixKeyboard::PosixKeyboard(int fd, bool utf8, Clock& clock, PosixWaiter& waiter)
    : fd_(fd), utf8_(utf8), clock_(clock), waiter_(waiter) {
  if (::tcgetattr(fd_, &saved_) == 0) {
    termios raw = saved_;
    raw.c_iflag &= ~(IGNBRK | BRKINT | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    restore_ = ::tcsetattr(fd_, TCSANOW, &raw) == 0;
  }
  waiter_.watch(fd_);
}

PosixKeyboard::~PosixKeyboard() {
  waiter_.unwatch(fd_);
  if (restore_) ::tcsetattr(fd_, TCSANOW, &saved_);
}

void PosixKeyboard::pump() {
  char buffer[256];
  while (fd_ >= 0 && decoder_.keysWaiting() < kKeysHeld) {
    // Asked first, since a raw terminal's read gives 0 both for "nothing
    // typed" and for a hang-up.
    pollfd in{fd_, POLLIN, 0};
    if (::poll(&in, 1, 0) <= 0) return;
    ssize_t n = (in.revents & POLLIN) ? ::read(fd_, buffer, sizeof buffer) : 0;
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The terminal went away: no more keys, and no wait may wake on it.
      waiter_.unwatch(fd_);
      fd_ = -1;
      return;
    }
    std::string bytes(buffer, static_cast<size_t>(n));
    std::string cp437;
    if (utf8_) {
      // Escape sequences are ASCII and pass through unchanged.
      utf8Decoder_.decode(bytes, cp437);
    } else {
      cp437 = bytes;
    }
    const int64_t now = clock_.monotonicMs();
    for (unsigned char c : cp437) decoder_.feed(c, now);
  }
}

int PosixKeyboard::readKey() {
  pump();
  return decoder_.next(clock_.monotonicMs());
}

// The end is noticed by the reads of readKey and flush; the question itself
// reads nothing, so a wait that asks it on every pass costs no system call.
bool PosixKeyboard::ended() {
  return fd_ < 0 && decoder_.keysWaiting() == 0 && !decoder_.pending();
}

void PosixKeyboard::flush() {
  pump();
  decoder_.reset();
}

}  // namespace korva::platform
