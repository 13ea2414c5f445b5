#include "platform/link_posix.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/stop_signals.h"

namespace korva::platform {

namespace {

constexpr size_t kBufferLimit = 64 * 1024;
constexpr size_t kWriteChunk = 1024;
constexpr int kWriteWaitMs = 1000;

// A signal that ends the run (a hang-up, the host ending the door) is the
// caller gone: the session ends through its shutdown (terminal restored,
// PCBSTUFF.KBD written) instead of dying with the caller's terminal raw.
bool stopped() { return PosixStopSignals::noted() != 0; }

}  // namespace

bool PosixLink::onStandardIo(int port) const {
  return selection_.transport == LinkSelection::Transport::kStdio ||
         (selection_.transport == LinkSelection::Transport::kComPort && port == 0);
}

void PosixLink::useSocket(int descriptor) {
  if (selection_.transport != LinkSelection::Transport::kComPort || descriptor < 0) return;
  selection_.transport = LinkSelection::Transport::kSocket;
  selection_.socketDescriptor = descriptor;
}

bool PosixLink::openPort(int port, int& irq, int flowControl, bool fossil) {
  closePort();
  switch (selection_.transport) {
    case LinkSelection::Transport::kSocket:
      transport_ = openSocketTransport(selection_.socketDescriptor);
      break;
    case LinkSelection::Transport::kStdio:
      transport_ = openStdioTransport();
      break;
    case LinkSelection::Transport::kComPort:
      transport_ = port == 0 ? openStdioTransport() : openSerialTransport(port, flowControl);
      break;
  }
  if (fossil) irq = transport_ ? 0x1954 : 0;
  if (!transport_) {
    lost_ = true;
    return false;
  }
  if (selection_.telnet) writeRaw(telnet_.openingRequests());
  return true;
}

void PosixLink::closePort() {
  transport_.reset();
  lost_ = false;
  received_.clear();
  head_ = 0;
}

int PosixLink::pollDescriptor() const {
  return transport_ && !lost_ ? transport_->inputDescriptor() : -1;
}

int PosixLink::outputDescriptor() const {
  return transport_ && !lost_ ? transport_->outputDescriptor() : -1;
}

void PosixLink::writeRaw(const std::string& bytes) {
  const int fd = transport_->outputDescriptor();
  size_t done = 0;
  while (done < bytes.size() && !lost_) {
    // Checked before every chunk, so a carrier drop stops a long text.
    if (stopped() || !transport_->carrierPresent()) {
      lost_ = true;
      break;
    }
    pollfd p{fd, POLLOUT, 0};
    const int ready = poll(&p, 1, kWriteWaitMs);
    if (ready < 0) {
      if (errno != EINTR) lost_ = true;
      continue;
    }
    if (ready == 0) continue;  // held back by flow control
    if (!(p.revents & POLLOUT)) {
      lost_ = true;
      break;
    }
    const ssize_t n = write(fd, bytes.data() + done, std::min(kWriteChunk, bytes.size() - done));
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
      lost_ = true;
    }
  }
}

void PosixLink::sendText(const std::string& bytes) {
  if (!transport_ || lost_ || bytes.empty()) return;
  std::string out = selection_.utf8 ? cp437ToUtf8(bytes) : bytes;
  if (selection_.telnet) out = TelnetCodec::encode(out);
  writeRaw(out);
}

void PosixLink::take(const char* bytes, size_t size) {
  std::string_view in(bytes, size);
  std::string data;
  if (selection_.telnet) {
    std::string reply;
    telnet_.decode(in, data, reply);
    if (!reply.empty()) writeRaw(reply);
  } else {
    data.assign(in);
  }
  if (selection_.utf8) {
    std::string cp437;
    utf8_.decode(data, cp437);
    data.swap(cp437);
  }
  received_ += data;
}

// Reads what the line has now, never waiting for more.
void PosixLink::pump() {
  if (!transport_ || lost_) return;
  if (stopped() || !transport_->carrierPresent()) {
    lost_ = true;
    return;
  }
  // The bytes taken go before more come in: moving the rest costs no more
  // than the reads that brought it.
  if (head_ == received_.size() || head_ >= kBufferLimit) {
    received_.erase(0, head_);
    head_ = 0;
  }
  const int fd = transport_->inputDescriptor();
  while (!lost_ && received_.size() - head_ < kBufferLimit) {
    pollfd p{fd, POLLIN | POLLRDHUP, 0};
    const int ready = poll(&p, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    // A hang-up counts at once, as a modem's carrier drop does, however
    // much the caller typed before it.
    if (p.revents & (POLLNVAL | POLLHUP | POLLRDHUP | POLLERR)) {
      lost_ = true;
      break;
    }
    char chunk[4096];
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n > 0) {
      take(chunk, static_cast<size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      lost_ = true;  // end of file, EIO of a hung-up terminal, ECONNRESET
    } else if (errno == EAGAIN) {
      break;
    }
  }
}

bool PosixLink::carrierLost() {
  if (!transport_) return lost_;
  pump();
  return lost_;
}

bool PosixLink::dataWaiting() {
  pump();
  return !lost_ && head_ < received_.size();
}

int PosixLink::receiveByte() {
  if (!dataWaiting()) return 0;
  return static_cast<unsigned char>(received_[head_++]);
}

}  // namespace korva::platform
