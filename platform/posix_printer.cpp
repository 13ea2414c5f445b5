#include "platform/posix_printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace korva::platform {

PosixPrinter::~PosixPrinter() {
  for (auto& [printer, fd] : fds_) ::close(fd);
}

int PosixPrinter::descriptor(int printer) {
  auto it = fds_.find(printer);
  if (it != fds_.end()) return it->second;
  const std::string path = getEnv_("KORVA_LPT" + std::to_string(printer));
  if (path.empty()) return -1;
  // Non-blocking, so a printer that is off line makes a character fail
  // instead of stopping the door.
  int fd =
      ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  fds_[printer] = fd;
  return fd;
}

bool PosixPrinter::ready(int printer) { return descriptor(printer) >= 0; }

bool PosixPrinter::printChar(int printer, char ch) {
  int fd = descriptor(printer);
  if (fd < 0) return false;
  for (;;) {
    ssize_t n = ::write(fd, &ch, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      // Gone (unplugged, disk full): opened afresh on the next try.
      ::close(fd);
      fds_.erase(printer);
    }
    return false;
  }
}

}  // namespace korva::platform
