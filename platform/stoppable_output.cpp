#include "platform/stoppable_output.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <ostream>
#include <system_error>
#include <utility>
#include <vector>

namespace korva::platform {
namespace {

// Small writes (the lines of /CHECK) are sent together; a larger one goes as
// it is.
constexpr size_t kGathered = 64 * 1024;
// How often a thread waiting for a write looks at the stop signals.
constexpr auto kLookAgain = std::chrono::milliseconds(100);
// Blocks handed over that wait while another is written: the maker of the
// blocks runs ahead by that much, and no more memory is held.
constexpr size_t kWaiting = 2;

// The system's reason for `error`, starting in small letters as it stands
// inside a sentence.
std::string reasonOf(int error) {
  char buffer[128];
  std::string text = ::strerror_r(error, buffer, sizeof buffer);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

// Writes all `size` bytes at `bytes`; 0, or the errno of the write that
// failed.
int writeAll(int fd, const char* bytes, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, bytes + done, size - done);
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

// What a write that does not wait managed.
struct AtOnce {
  size_t written = 0;
  int error = 0;         // of a failure
  bool possible = true;  // false: the descriptor cannot be written so
};

// Writes what can be written of the `size` bytes at `bytes` without waiting
// for room (a pipe's reader, a full socket): Linux's RWF_NOWAIT.
AtOnce writeAtOnce(int fd, const char* bytes, size_t size) {
  AtOnce result;
  while (result.written < size) {
    iovec piece{const_cast<char*>(bytes + result.written), size - result.written};
    const ssize_t n = ::pwritev2(fd, &piece, 1, -1, RWF_NOWAIT);
    if (n > 0) {
      result.written += static_cast<size_t>(n);
    } else if (n < 0 &&
               (errno == EOPNOTSUPP || errno == EINVAL || errno == ENOSYS || errno == ESPIPE)) {
      result.possible = false;
      break;
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      break;  // the rest waits for room: the writing thread's
    } else {
      result.error = n == 0 ? EIO : errno;
      break;
    }
  }
  return result;
}

}  // namespace

struct StoppableOutput::Writer {
  struct Block {
    std::string bytes;
    size_t from, length;  // the bytes [from, length) are to be written
  };
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Block> waiting;       // handed over, in order
  std::vector<std::string> spare;  // written, to be filled again
  bool writing = false;
  bool quit = false;
  int error = 0;  // of the first write that failed; nothing is written after it

  void run(int fd) {
    // The stop signals go to the threads that look at them.
    sigset_t stops;
    sigemptyset(&stops);
    for (int s : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) sigaddset(&stops, s);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return !waiting.empty() || quit; });
      if (waiting.empty()) return;
      Block block = std::move(waiting.front());
      waiting.pop_front();
      writing = true;
      const bool failed = error != 0;
      lock.unlock();
      const int result =
          failed ? 0 : writeAll(fd, block.bytes.data() + block.from, block.length - block.from);
      lock.lock();
      if (result != 0) error = result;
      writing = false;
      spare.push_back(std::move(block.bytes));  // as many as are handed over
      changed.notify_all();
    }
  }
};

StoppableOutput::StoppableOutput(const StopSignals* stops, int fd)
    : fd_(fd), stops_(stops), writer_(std::make_shared<Writer>()) {}

StoppableOutput::~StoppableOutput() {
  if (sendGathered()) drain();
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(writer_->mutex);
    writer_->quit = true;
  }
  writer_->changed.notify_all();
  thread_.join();
}

template <class Done>
bool StoppableOutput::waitFor(std::unique_lock<std::mutex>& lock, Done done) {
  while (!done()) {
    if (writer_->changed.wait_for(lock, kLookAgain) == std::cv_status::timeout &&
        stops_ != nullptr && stops_->pending() != 0) {
      fault_ = Fault::kStopped;
      lock.unlock();
      thread_.detach();  // blocked in the kernel until the process ends
      return false;
    }
  }
  return true;
}

bool StoppableOutput::fail(int error) {
  if (error == 0) return true;
  fault_ = error == EPIPE ? Fault::kReaderGone : Fault::kFailed;
  reason_ = reasonOf(error);
  return false;
}

bool StoppableOutput::queue(std::string& bytes, size_t length) {
  if (fault_ != Fault::kNone) return false;
  if (length == 0) return true;
  Writer& w = *writer_;
  // Bytes that can go out at once, nothing of an earlier write being left,
  // are written here: the writing thread (and the switches to and fro) only
  // for what waits for room, where a stop signal may have to cut it short.
  size_t from = 0;
  if (atOnce_) {
    std::unique_lock<std::mutex> lock(w.mutex);
    const bool idle = w.waiting.empty() && !w.writing && w.error == 0;
    lock.unlock();
    if (idle) {
      const AtOnce now = writeAtOnce(fd_, bytes.data(), length);
      atOnce_ = now.possible;
      if (!fail(now.error)) return false;
      if ((from = now.written) == length) return true;
    }
  }
  if (!thread_.joinable()) {
    try {
      thread_ = std::thread([writer = writer_, fd = fd_] { writer->run(fd); });
    } catch (const std::system_error&) {
      // No thread to be had: written here, where a stop cannot cut it short.
    }
  }
  std::unique_lock<std::mutex> lock(w.mutex);
  if (!thread_.joinable()) {
    if (w.error == 0) w.error = writeAll(fd_, bytes.data() + from, length - from);
    return fail(w.error);
  }
  if (!waitFor(lock, [&] { return w.waiting.size() < kWaiting || w.error != 0; })) return false;
  if (!fail(w.error)) return false;
  w.waiting.push_back({std::move(bytes), from, length});
  bytes.clear();
  if (!w.spare.empty()) {
    bytes = std::move(w.spare.back());
    w.spare.pop_back();
  }
  w.changed.notify_all();
  return true;
}

bool StoppableOutput::drain() {
  if (fault_ != Fault::kNone) return false;
  if (!thread_.joinable()) return true;
  std::unique_lock<std::mutex> lock(writer_->mutex);
  Writer& w = *writer_;
  return waitFor(lock, [&] { return w.waiting.empty() && !w.writing; }) && fail(w.error);
}

bool StoppableOutput::handOver(std::string& bytes, size_t length) {
  return sendGathered() && queue(bytes, length);
}

bool StoppableOutput::sendGathered() {
  if (gathered_.empty()) return fault_ == Fault::kNone;
  std::string bytes = std::move(gathered_);
  gathered_.clear();
  return queue(bytes, bytes.size());
}

std::streamsize StoppableOutput::xsputn(const char* data, std::streamsize size) {
  const auto n = static_cast<size_t>(size);
  if (gathered_.size() + n < kGathered) {
    gathered_.append(data, n);
    return size;
  }
  // The caller keeps its bytes: a copy is written, and waited for.
  std::string bytes(data, n);
  return sendGathered() && queue(bytes, n) && drain() ? size : 0;
}

StoppableOutput::int_type StoppableOutput::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof()))
    return sync() == 0 ? traits_type::not_eof(c) : traits_type::eof();
  const char byte = traits_type::to_char_type(c);
  return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

int StoppableOutput::sync() { return sendGathered() && drain() ? 0 : -1; }

StoppableOutput::Fault outputFault(const std::ostream& out, std::string& reason) {
  const auto* buffer = dynamic_cast<const StoppableOutput*>(out.rdbuf());
  reason = buffer != nullptr ? buffer->reason() : std::string();
  return buffer != nullptr ? buffer->fault() : StoppableOutput::Fault::kFailed;
}

bool handOver(std::ostream& out, std::string& bytes, size_t length) {
  if (auto* buffer = dynamic_cast<StoppableOutput*>(out.rdbuf())) {
    if (!buffer->handOver(bytes, length)) out.setstate(std::ios::badbit);
    return static_cast<bool>(out);
  }
  out.write(bytes.data(), static_cast<std::streamsize>(length));
  return static_cast<bool>(out);
}

}  // namespace korva::platform
