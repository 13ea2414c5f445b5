#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/link_transport.h"

namespace korva::platform {

namespace {

class StdioTransport : public LinkTransport {
 public:
  StdioTransport() {
    // Hosts often hand a door a cooked pseudo-terminal; the caller's keys
    // must arrive one by one and unechoed, as from a modem.
    if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_) == 0) {
      termios raw = saved_;
      raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
      raw.c_oflag &= ~OPOST;
      raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      restore_ = tcsetattr(STDIN_FILENO, TCSADRAIN, &raw) == 0;
    }
  }
  ~StdioTransport() override {
    if (restore_) tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_);
  }
  int inputDescriptor() const override { return STDIN_FILENO; }
  int outputDescriptor() const override { return STDOUT_FILENO; }

 private:
  termios saved_{};
  bool restore_ = false;
};

}  // namespace

std::unique_ptr<LinkTransport> openStdioTransport() {
  if (fcntl(STDIN_FILENO, F_GETFL) < 0 || fcntl(STDOUT_FILENO, F_GETFL) < 0) return nullptr;
  return std::make_unique<StdioTransport>();
}

}  // namespace korva::platform
