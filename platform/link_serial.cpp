#include "platform/link_serial.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/link_transport.h"

namespace korva::platform {

namespace {

int comNumber(int port) {
  switch (port) {
    case 0x3F8:
      return 1;
    case 0x2F8:
      return 2;
    case 0x3E8:
      return 3;
    case 0x2E8:
      return 4;
    default:
      return port;
  }
}

// The line keeps the speed, parity, data and stop bits the host set. The
// door takes the bytes as they come and sends its own CR LF, so input and
// output processing are switched off. HUPCL is cleared so that closing the
// device leaves DTR up and the caller on line, as the host expects.
class SerialTransport : public LinkTransport {
 public:
  SerialTransport(int fd, const termios& saved) : fd_(fd), saved_(saved) {}
  ~SerialTransport() override {
    termios back = saved_;
    back.c_cflag &= ~HUPCL;
    tcsetattr(fd_, TCSADRAIN, &back);
    close(fd_);
  }
  int inputDescriptor() const override { return fd_; }
  int outputDescriptor() const override { return fd_; }
  // A device without modem lines (a pseudo-terminal standing in for the
  // line) answers no TIOCMGET; its carrier is its hang-up.
  bool carrierPresent() override {
    int lines = 0;
    if (ioctl(fd_, TIOCMGET, &lines) != 0) return true;
    return (lines & TIOCM_CAR) != 0;
  }

 private:
  int fd_;
  termios saved_;
};

}  // namespace

std::string comDevicePath(int port, const std::function<std::string(const std::string&)>& env) {
  const int com = comNumber(port);
  if (com < 1) return "";
  std::string path = env("KORVA_COM" + std::to_string(com));
  return path.empty() ? "/dev/ttyS" + std::to_string(com - 1) : path;
}

std::unique_ptr<LinkTransport> openSerialTransport(int port, int flowControl) {
  const std::string path = comDevicePath(port, [](const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return std::string(value ? value : "");
  });
  if (path.empty()) return nullptr;
  // Non-blocking, so the open does not wait for a carrier; the descriptor
  // is our own, so the flag troubles no one else.
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  termios saved{};
  if (tcgetattr(fd, &saved) != 0) {
    close(fd);
    return nullptr;
  }
  termios line = saved;
  line.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  line.c_oflag &= ~OPOST;
  line.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  line.c_cflag &= ~HUPCL;
  line.c_cflag |= CREAD;
  if (flowControl == 2) {
    line.c_cflag |= CRTSCTS;
  } else {
    line.c_cflag &= ~CRTSCTS;
  }
  line.c_cc[VMIN] = 1;
  line.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &line) != 0) {
    close(fd);
    return nullptr;
  }
  return std::make_unique<SerialTransport>(fd, saved);
}

}  // namespace korva::platform
