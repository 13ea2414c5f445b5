// The descriptors under a caller link, and what the line needs put back when
// the link closes. Each opener gives nullptr when its transport is not there.
#pragma once

#include <memory>

namespace korva::platform {

class LinkTransport {
 public:
  virtual ~LinkTransport() = default;
  virtual int inputDescriptor() const = 0;
  virtual int outputDescriptor() const = 0;
  // False when the line's carrier-detect is off; transports without one
  // lose their carrier only by hang-up, end of file or error.
  virtual bool carrierPresent() { return true; }
};

// Standard input and output. A terminal on standard input is set raw for the
// transport's life: no echo, no line editing, no signal keys, no flow-control
// keys (Ctrl-C and Ctrl-S reach the door as bytes), no output processing.
std::unique_ptr<LinkTransport> openStdioTransport();
// An inherited socket; nullptr when `fd` is not an open descriptor.
std::unique_ptr<LinkTransport> openSocketTransport(int fd);
// The serial device of COM `port` (link_serial.h).
std::unique_ptr<LinkTransport> openSerialTransport(int port, int flowControl);

}  // namespace korva::platform
