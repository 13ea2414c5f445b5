#include "platform/terminal_display.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace korva::platform {

void TerminalDisplay::show(const ScreenCells& screen) {
  send(render(shown_, screen, repaint_, options_));
  shown_ = screen;
  repaint_ = false;
}

void TerminalDisplay::restore() {
  // Colours reset, cursor shown, below the screen's last row.
  send("\x1b[0m\x1b[?25h\x1b[25;1H\r\n");
  repaint_ = true;
}

void TerminalDisplay::send(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd out{fd_, POLLOUT, 0};
      if (::poll(&out, 1, 1000) <= 0) return;  // a terminal that takes nothing
    } else {
      return;  // the terminal is gone; the screen lives on in memory
    }
  }
}

}  // namespace korva::platform
