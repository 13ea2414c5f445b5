// Standard output for what a program prints outside a screen (kvdbm's
// reading commands): a stream buffer whose writes a stop signal cuts short
// within moments, whatever the reader does and whichever thread the signal
// reaches, and which tells why a write fell short.
//
// A write to a pipe whose reader does not read (`kvdbm /EXPORT:JSON | less`
// left open, a stalled network pipe) blocks in the kernel, and a signal taken
// by another thread does not end it. So the bytes are written by a thread of
// its own, which has the stop signals blocked, while the thread that writes
// through the stream waits for it and looks at the stop signals every
// 100 ms. A write that a stop signal cuts short leaves that thread behind,
// blocked until the process ends; it owns the bytes it writes.
//
// The stream fails at the first write that falls short. fault() says why: a
// stop signal, a reader that went away (EPIPE; SIGPIPE is ignored while
// PosixStopSignals lives), or another failure, with the system's reason.
#pragma once

#include <memory>
#include <streambuf>
#include <string>
#include <thread>

#include "platform/stop_signals.h"

namespace korva::platform {

class StoppableOutput final : public std::streambuf {
 public:
  enum class Fault { kNone, kStopped, kReaderGone, kFailed };

  // Writes to descriptor `fd` (which stays the caller's), standard output
  // unless told. `stops`: none when only the reader ends a write.
  explicit StoppableOutput(const StopSignals* stops, int fd = 1);
  ~StoppableOutput() override;
  StoppableOutput(const StoppableOutput&) = delete;
  StoppableOutput& operator=(const StoppableOutput&) = delete;

  Fault fault() const { return fault_; }
  // For kFailed, the system's reason in words ("no space left on device").
  const std::string& reason() const { return reason_; }

 protected:
  std::streamsize xsputn(const char* data, std::streamsize size) override;
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  struct Writer;
  // Hands `size` bytes to the writing thread and waits until they are
  // written, the write failed, or a stop signal came. False unless written.
  bool send(const char* data, size_t size);
  bool sendGathered();

  int fd_;
  const StopSignals* stops_;
  std::shared_ptr<Writer> writer_;  // shared with its thread
  std::thread thread_;
  std::string gathered_;  // small writes, sent together
  Fault fault_ = Fault::kNone;
  std::string reason_;
};

// What made `out` fail when it writes through a StoppableOutput; kFailed
// with no reason for any other stream.
StoppableOutput::Fault outputFault(const std::ostream& out, std::string& reason);

}  // namespace korva::platform
