// The caller's link: the six operations the door sends and receives through.
#pragma once

#include <string>

namespace korva::platform {

class Link {
 public:
  virtual ~Link() = default;
  // Opens the link. `port` 0 = none. A FOSSIL-style open writes its answer
  // into `irq` (0x1954 on success). Returns false when no link could be made.
  virtual bool openPort(int port, int& irq, int flowControl, bool fossil) = 0;
  // Leaves the line as the host had it (DTR stays up).
  virtual void closePort() = 0;
  // Sends in order; stops at carrier loss. Harmless when not open.
  virtual void sendText(const std::string& bytes) = 0;
  // Non-zero when the carrier is gone; 0 when no link is open.
  virtual bool carrierLost() = 0;
  virtual bool dataWaiting() = 0;
  // The next received byte, 0 when none.
  virtual int receiveByte() = 0;
  // The descriptor a waiter polls for the caller's input; -1 when there is
  // none (no link open, or a link that is not a descriptor).
  virtual int pollDescriptor() const { return -1; }
  // The descriptor the caller's bytes go out on; -1 as for pollDescriptor.
  virtual int outputDescriptor() const { return -1; }
  // True when the link speaks telnet to the caller (/TELNET): bytes written
  // to its descriptors by anything else would not reach him unchanged.
  virtual bool carriesTelnet() const { return false; }
  // True when opening `port` puts the caller on the program's standard
  // input and output.
  virtual bool onStandardIo(int port) const = 0;
  // The host's drop file names the caller's socket (DOOR32.SYS): the next
  // openPort opens it, unless a switch has chosen the link already.
  virtual void useSocket(int descriptor) = 0;
};

}  // namespace korva::platform
