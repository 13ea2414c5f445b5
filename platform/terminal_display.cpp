#include "platform/terminal_display.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace korva::platform {

namespace {

// What a terminal that reports no size is taken to have.
RenderOptions sizedFor(RenderOptions options, TerminalSize size) {
  options.rows = size.rows > 0 ? size.rows : kScreenRows;
  options.cols = size.cols > 0 ? size.cols : kScreenCols;
  return options;
}

}  // namespace

TerminalDisplay::TerminalDisplay(int fd, RenderOptions options, int adapterClass)
    : fd_(fd),
      reported_(terminalSize(fd)),
      options_(sizedFor(options, reported_)),
      adapterClass_(adapterClass) {}

bool TerminalDisplay::takeResize(bool askSize) {
  bool resized = ResizeSignal::taken();
  if (resized || askSize) {
    const TerminalSize now = terminalSize(fd_);
    resized = resized || now.rows != reported_.rows || now.cols != reported_.cols;
    reported_ = now;
  }
  if (!resized) return false;
  options_ = sizedFor(options_, reported_);
  // A terminal rewraps or drops its lines on a resize; whatever it made of
  // them goes. The clear alone does not home the cursor on every terminal,
  // which the repaint's first position does not need.
  send("\x1b[0m\x1b[2J");
  repaint_ = true;
  return true;
}

void TerminalDisplay::followResize() {
  if (takeResize(true)) show(shown_);
}

void TerminalDisplay::show(const ScreenCells& screen) {
  takeResize(false);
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
