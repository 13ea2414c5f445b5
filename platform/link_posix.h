// The caller link over a descriptor transport (standard I/O, an inherited
// socket or a serial device), optionally telnet-aware and UTF-8 speaking.
//
// Carrier loss is end of file, a read or write error (EIO, EPIPE,
// ECONNRESET, ...), a signal that ends the run (noted by the
// PosixStopSignals that lives, platform/stop_signals.h) or, on a serial
// line, DCD low. Once lost, it stays lost.
//
// Received bytes are read whenever the door asks for them (dataWaiting,
// carrierLost) without blocking, and kept in a buffer of up to 64 KiB not
// yet taken; beyond that the bytes wait in the system's own buffers. What
// has been taken is dropped as the buffer refills, so a caller who keeps the
// line full costs no more memory than one who types. Sending blocks
// only as long as the line holds the door back (flow control, a full
// socket) and gives up once the carrier is gone.
#pragma once

#include <memory>
#include <string>

#include "platform/link.h"
#include "platform/link_selection.h"
#include "platform/link_transport.h"
#include "platform/link_utf8.h"
#include "platform/telnet_codec.h"

namespace korva::platform {

class PosixLink : public Link {
 public:
  explicit PosixLink(const LinkSelection& selection) : selection_(selection) {}
  ~PosixLink() override { closePort(); }

  // Standard I/O or the socket as selected; else COM `port`, where 0 is
  // standard I/O. `irq` gets 1954h after a successful FOSSIL-style open (0
  // after a failed one). A failed open counts as a lost carrier.
  bool openPort(int port, int& irq, int flowControl, bool fossil) override;
  bool onStandardIo(int port) const override;
  void useSocket(int descriptor) override;
  void closePort() override;
  void sendText(const std::string& bytes) override;
  bool carrierLost() override;
  bool dataWaiting() override;
  int receiveByte() override;
  int pollDescriptor() const override;
  int outputDescriptor() const override;
  bool carriesTelnet() const override { return selection_.telnet; }

 private:
  void pump();
  void take(const char* bytes, size_t size);
  void writeRaw(const std::string& bytes);

  LinkSelection selection_;
  std::unique_ptr<LinkTransport> transport_;
  bool lost_ = false;
  TelnetCodec telnet_;
  Utf8Decoder utf8_;
  std::string received_;
  size_t head_ = 0;  // next byte of received_ to hand out; those before are taken
};

}  // namespace korva::platform
