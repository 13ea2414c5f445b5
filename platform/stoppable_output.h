// Standard output for what a program prints outside a screen (kvdbm's
// reading commands): a stream buffer whose writes a stop signal cuts short
// within moments, whatever the reader does and whichever thread the signal
// reaches, and which tells why a write fell short.
//
// A write to a pipe whose reader does not read (`kvdbm /EXPORT:JSON | less`
// left open, a stalled network pipe) blocks in the kernel, and a signal taken
// by another thread does not end it. So what cannot be written at once (a
// write that does not wait, Linux's RWF_NOWAIT, falls short) is written by a
// thread of its own, which has the stop signals blocked, while the thread
// that writes through the stream waits for it and looks at the stop signals
// every 100 ms. A write that a stop signal cuts short leaves that thread
// behind, blocked until the process ends; it owns the bytes it writes.
//
// Large texts made in blocks (an export) are handed over whole instead
// (handOver): the writing thread takes the buffer itself, no copy, and the
// maker goes on with the next block while it is written; a couple of
// buffers wait their turn at most.
//
// The stream fails at the first write that falls short (a handed-over block
// that fell short shows at the next hand-over or flush). fault() says why: a
// stop signal, a reader that went away (EPIPE; SIGPIPE is ignored while
// PosixStopSignals lives), or another failure, with the system's reason. One
// thread at a time writes through it.
#pragma once

#include <iosfwd>
#include <memory>
#include <mutex>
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

  // Hands the first `length` bytes of `bytes` to the writing thread, to be
  // written after everything before them, and returns without waiting for
  // the write; `bytes` comes back empty or as a buffer written before, to be
  // filled again. Waits only while earlier blocks wait their turn. False once
  // the stream has failed.
  bool handOver(std::string& bytes, size_t length);

  Fault fault() const { return fault_; }
  // For kFailed, the system's reason in words ("no space left on device").
  const std::string& reason() const { return reason_; }

 protected:
  std::streamsize xsputn(const char* data, std::streamsize size) override;
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  struct Writer;
  // Puts the first `length` bytes of `bytes` in the writing thread's queue
  // (bytes comes back as handOver says). False unless queued.
  bool queue(std::string& bytes, size_t length);
  // Waits until everything queued is written. False unless written.
  bool drain();
  // Waits, looking at the stop signals, until `done()` (under `lock`); false
  // when a stop came first.
  template <class Done>
  bool waitFor(std::unique_lock<std::mutex>& lock, Done done);
  // `error` (an errno), if any, as the stream's fault; false for one.
  bool fail(int error);
  bool sendGathered();

  int fd_;
  const StopSignals* stops_;
  std::shared_ptr<Writer> writer_;  // shared with its thread
  std::thread thread_;
  std::string gathered_;  // small writes, sent together
  bool atOnce_ = true;    // the descriptor may be written without waiting
  Fault fault_ = Fault::kNone;
  std::string reason_;
};

// What made `out` fail when it writes through a StoppableOutput; kFailed
// with no reason for any other stream.
StoppableOutput::Fault outputFault(const std::ostream& out, std::string& reason);

// StoppableOutput::handOver when `out` writes through one; any other stream
// writes the bytes and leaves them. False once `out` has failed.
bool handOver(std::ostream& out, std::string& bytes, size_t length);

}  // namespace korva::platform
