#include <fcntl.h>

#include "platform/link_transport.h"

namespace korva::platform {

namespace {

class SocketTransport : public LinkTransport {
 public:
  explicit SocketTransport(int fd) : fd_(fd) {}
  int inputDescriptor() const override { return fd_; }
  int outputDescriptor() const override { return fd_; }

 private:
  int fd_;  // the host's descriptor: left open, the host may still need it
};

}  // namespace

std::unique_ptr<LinkTransport> openSocketTransport(int fd) {
  if (fd < 0 || fcntl(fd, F_GETFL) < 0) return nullptr;
  return std::make_unique<SocketTransport>(fd);
}

}  // namespace korva::platform
