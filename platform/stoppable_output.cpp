#include "platform/stoppable_output.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <ostream>
#include <system_error>

namespace korva::platform {
namespace {

// Small writes (the lines of /CHECK) are sent together; a larger one (a
// block of an export) goes as it is.
constexpr size_t kGathered = 64 * 1024;
// How often a thread waiting for a write looks at the stop signals.
constexpr auto kLookAgain = std::chrono::milliseconds(100);

// The system's reason for `error`, starting in small letters as it stands
// inside a sentence.
std::string reasonOf(int error) {
  char buffer[128];
  std::string text = ::strerror_r(error, buffer, sizeof buffer);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

// Writes all of `bytes`; 0, or the errno of the write that failed.
int writeAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      // A descriptor that another program made non-blocking: wait for room.
      pollfd room{fd, POLLOUT, 0};
      ::poll(&room, 1, -1);
    } else if (n == 0 || errno != EINTR) {
      return n == 0 ? EIO : errno;
    }
  }
  return 0;
}

}  // namespace

struct StoppableOutput::Writer {
  std::mutex mutex;
  std::condition_variable changed;
  std::string bytes;
  bool pending = false;  // bytes handed over and not yet written
  bool quit = false;
  int error = 0;  // of the last write

  void run(int fd) {
    // The stop signals go to the threads that look at them.
    sigset_t stops;
    sigemptyset(&stops);
    for (int s : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) sigaddset(&stops, s);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return pending || quit; });
      if (!pending) return;
      lock.unlock();
      const int result = writeAll(fd, bytes);
      lock.lock();
      error = result;
      pending = false;
      changed.notify_all();
    }
  }
};

StoppableOutput::StoppableOutput(const StopSignals* stops, int fd)
    : fd_(fd), stops_(stops), writer_(std::make_shared<Writer>()) {}

StoppableOutput::~StoppableOutput() {
  sendGathered();
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(writer_->mutex);
    writer_->quit = true;
  }
  writer_->changed.notify_all();
  thread_.join();
}

bool StoppableOutput::send(const char* data, size_t size) {
  if (fault_ != Fault::kNone) return false;
  if (size == 0) return true;
  int error = 0;
  if (!thread_.joinable()) {
    try {
      thread_ = std::thread([writer = writer_, fd = fd_] { writer->run(fd); });
    } catch (const std::system_error&) {
      // No thread to be had: written here, where a stop cannot cut it short.
    }
  }
  if (!thread_.joinable()) {
    error = writeAll(fd_, std::string(data, size));
  } else {
    std::unique_lock<std::mutex> lock(writer_->mutex);
    writer_->bytes.assign(data, size);
    writer_->pending = true;
    writer_->changed.notify_all();
    while (writer_->pending) {
      if (writer_->changed.wait_for(lock, kLookAgain) == std::cv_status::timeout &&
          stops_ != nullptr && stops_->pending() != 0) {
        fault_ = Fault::kStopped;
        thread_.detach();  // blocked in the kernel until the process ends
        return false;
      }
    }
    error = writer_->error;
  }
  if (error == 0) return true;
  fault_ = error == EPIPE ? Fault::kReaderGone : Fault::kFailed;
  reason_ = reasonOf(error);
  return false;
}

bool StoppableOutput::sendGathered() {
  const bool sent = send(gathered_.data(), gathered_.size());
  gathered_.clear();
  return sent;
}

std::streamsize StoppableOutput::xsputn(const char* data, std::streamsize size) {
  const auto n = static_cast<size_t>(size);
  if (gathered_.size() + n < kGathered) {
    gathered_.append(data, n);
    return size;
  }
  return sendGathered() && send(data, n) ? size : 0;
}

StoppableOutput::int_type StoppableOutput::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof()))
    return sync() == 0 ? traits_type::not_eof(c) : traits_type::eof();
  const char byte = traits_type::to_char_type(c);
  return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

int StoppableOutput::sync() { return sendGathered() ? 0 : -1; }

StoppableOutput::Fault outputFault(const std::ostream& out, std::string& reason) {
  const auto* buffer = dynamic_cast<const StoppableOutput*>(out.rdbuf());
  reason = buffer != nullptr ? buffer->reason() : std::string();
  return buffer != nullptr ? buffer->fault() : StoppableOutput::Fault::kFailed;
}

}  // namespace korva::platform
