// The log in stretches, several at once: in each round, each worker folds
// its partitions' lines of every stretch of the round before, in log
// order, and reads its stretch of this round with a positioned read and
// sorts its lines, into the other of its two slots. So the workers meet
// once a round; the thread that started the run shows the progress
// meanwhile and joins them at the end. Nothing a worker meets
// leaves it as an exception: a read error, a stretch for the chunk walk,
// a failure nothing expected (memory that ran out), all stay with the
// worker as values, which the starting thread looks at once it has joined
// them.
#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <latch>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "common/file_services.h"
#include "manager/update_engine.h"
#include "manager/update_log_reader.h"
#include "manager/update_progress.h"
#include "manager/update_read.h"
#include "platform/stop_signals.h"

namespace korva::manager {
namespace {

// A stretch reads on past its end to the end of its last line, which is
// shorter than a chunk (or the log is read chunk by chunk).
constexpr int64_t kReadOn = kLogChunk + 1;

// How often the screen is shown the reading's progress.
constexpr auto kShowEvery = std::chrono::milliseconds(100);

// A stretch read and sorted: its lines point into its text.
struct Slot {
  Slot(const UpdateEngine& engine, int64_t stretch)
      : buffer(new char[static_cast<size_t>(stretch + kReadOn + 1) + kLineMaskPadding]()),
        sort(engine.makeSort()) {}
  std::unique_ptr<char[]> buffer;
  StretchSort sort;
};

struct Worker {
  Worker(platform::Files& files, const UpdateEngine& engine, int64_t stretch)
      : files(files), slots{Slot(engine, stretch), Slot(engine, stretch)} {}
  FileServices files;  // its own fileError
  Slot slots[2];       // this round's stretch, and the last round's
  int error = 0;
  bool needsChunks = false;
  std::exception_ptr unexpected;  // a failure nothing expected

  bool failed() const { return error != 0 || needsChunks || unexpected; }
};

class StretchReader {
 public:
  explicit StretchReader(const LogReading& r)
      : handle_(r.logHandle), start_(r.start), length_(r.logLength), stretch_(r.stretch) {}

  // Reads stretch `b` into the worker's slot and sorts the lines that start
  // in it.
  void sort(Worker& w, Slot& slot, int64_t b, bool open, int64_t& countedEnd) const {
    slot.sort.reset(open);
    const int64_t nominal = start_ + b * stretch_;
    const int64_t nominalEnd = std::min(length_, nominal + stretch_);
    const int64_t from = b == 0 ? start_ : nominal - 1;
    const int64_t to = std::min(length_, nominalEnd + kReadOn);
    char* buf = slot.buffer.get();
    const auto size = static_cast<size_t>(to - from);
    w.files.readBytesAt(handle_, from, buf, size);
    if (w.files.fileError != 0) {
      w.error = w.files.fileError;
      return;
    }
    // Lines start after an LF: the stretch's lines from the first after
    // the byte before it to the next stretch's first. Text after the log's
    // last LF, shorter than a chunk, is the last stretch's that reaches it.
    const bool toTheEnd = to == length_;
    size_t begin = 0;
    if (b > 0) {
      const void* lf = std::memchr(buf, '\n', std::min<size_t>(size, kLogChunk + 1));
      if (lf == nullptr) return toTheEnd && size <= kLogChunk ? void() : needChunks(w);
      begin = static_cast<size_t>(static_cast<const char*>(lf) - buf) + 1;
    }
    size_t end = size;
    if (nominalEnd < length_) {
      const auto at = static_cast<size_t>(nominalEnd - 1 - from);
      const void* lf = std::memchr(buf + at, '\n', std::min<size_t>(size - at, kLogChunk + 1));
      if (lf != nullptr) {
        end = static_cast<size_t>(static_cast<const char*>(lf) - buf) + 1;
      } else if (!toTheEnd || size - at > kLogChunk) {
        return needChunks(w);
      }
    }
    if (begin >= end) return;
    const size_t next = slot.sort.sort(std::string_view(buf + begin, end - begin),
                                       from + static_cast<int64_t>(begin));
    if (slot.sort.tally().needsChunks) return needChunks(w);
    if (from + static_cast<int64_t>(end) == length_) {
      // The text the host is still writing must not be a line the walk
      // would skip as overlong.
      if (end - begin - next + 2 > static_cast<size_t>(kLogChunk)) return needChunks(w);
      countedEnd = from + static_cast<int64_t>(begin + next);
    }
  }

 private:
  static void needChunks(Worker& w) { w.needsChunks = true; }

  int handle_;
  int64_t start_, length_, stretch_;
};

// The workers, their rounds, and what the screen is shown of them.
class Crew {
 public:
  Crew(const LogReading& r, UpdateEngine& engine)
      : reading_(r),
        engine_(engine),
        reader_(r),
        stretches_((r.logLength - r.start + r.stretch - 1) / r.stretch),
        open_(engine.gateOpen()),
        countedEnd_(r.start) {
    shown_.lastDateText.reserve(kShownDate);
  }

  // Starts up to `workers` threads; false when none could be had.
  bool start(int workers) {
    for (int t = 0; t < workers; ++t) {
      crew_.push_back(std::make_unique<Worker>(reading_.files.files(), engine_, reading_.stretch));
      try {
        threads_.emplace_back([this, t] { work(t); });
      } catch (const std::system_error&) {
        crew_.pop_back();  // no thread to be had (a process limit): fewer workers
        break;
      }
    }
    const auto n = static_cast<int>(threads_.size());
    if (n > 0) {
      folded_.emplace(n, EndOfRound{this});
      count_ = open_ ? static_cast<int>(std::min<int64_t>(n, stretches_)) : 1;
    }
    release();
    return n > 0;
  }

  // Every worker stops after the round in hand and is joined: at the end,
  // or when this thread leaves early.
  ~Crew() {
    abandoned_ = true;
    release();  // a start that failed after its first thread
    for (std::thread& t : threads_) t.join();
  }

  // Shows the progress every so often until the workers are done, and
  // once more at their end; then joins them.
  StretchRead showUntilDone(UpdateProgress& progress, int64_t& countedEnd) {
    ReadProgress copy;
    for (bool done = false; !done;) {
      {
        std::unique_lock<std::mutex> lock(shownLock_);
        done = endOfRun_.wait_for(lock, kShowEvery, [this] { return finished_; });
        copy = shown_;
      }
      progress.chunkDone(copy);
    }
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    for (const auto& w : crew_) {
      if (w->unexpected) std::rethrow_exception(w->unexpected);
      if (w->error != 0) {
        reading_.files.fileError = w->error;
        return StretchRead::kFailed;
      }
    }
    for (const auto& w : crew_)
      if (w->needsChunks) return StretchRead::kNeedsChunks;
    if (stopped_) return StretchRead::kStopped;
    countedEnd = countedEnd_;
    return StretchRead::kDone;
  }

 private:
  // The barrier's step between rounds, while every worker waits.
  struct EndOfRound {
    Crew* crew;
    void operator()() noexcept { crew->endRound(); }
  };

  void work(int t) {
    go_.wait();
    if (abandoned_ || !folded_) return;
    Worker& me = *crew_[static_cast<size_t>(t)];
    const int partitions = engine_.names().partitions();
    const int workers = static_cast<int>(crew_.size());
    for (;;) {
      const int now = static_cast<int>(round_ & 1);
      try {
        for (int k = t; k < partitions; k += workers)
          for (int i = 0; i < folding_; ++i)
            engine_.names().fold(k,
                                 crew_[static_cast<size_t>(i)]->slots[1 - now].sort.partition(k));
        if (t < count_) reader_.sort(me, me.slots[now], first_ + t, open_, countedEnd_);
      } catch (...) {
        me.unexpected = std::current_exception();
      }
      folded_->arrive_and_wait();
      if (stop_) return;
    }
  }

  void release() {
    if (!released_) go_.count_down();
    released_ = true;
  }

  void endRound() noexcept {
    bool failed = false;
    for (const auto& w : crew_) failed = failed || w->failed();
    const int now = static_cast<int>(round_ & 1);
    if (!failed) {
      // The tallies of the stretches sorted, in log order.
      for (int i = 0; i < count_; ++i) {
        BlockTally& tally = crew_[static_cast<size_t>(i)]->slots[now].sort.tally();
        open_ = open_ || tally.gateOpened;
        engine_.addTally(tally);
      }
    }
    // The stretches sorted are folded in the next round.
    folding_ = count_;
    first_ += count_;
    ++round_;
    if (reading_.stops != nullptr && reading_.stops->pending() != 0) stopped_ = true;
    stop_ = failed || stopped_ || abandoned_ || (first_ >= stretches_ && folding_ == 0);
    const auto workers = static_cast<int64_t>(crew_.size());
    count_ = open_ ? static_cast<int>(std::min(workers, stretches_ - first_)) : 1;
    if (first_ >= stretches_) count_ = 0;
    {
      std::lock_guard<std::mutex> lock(shownLock_);
      engine_.progressAt(std::min(reading_.logLength, reading_.start + first_ * reading_.stretch),
                         shown_);
      finished_ = stop_;
    }
    if (stop_) endOfRun_.notify_one();
  }

  const LogReading& reading_;
  UpdateEngine& engine_;
  const StretchReader reader_;
  std::vector<std::unique_ptr<Worker>> crew_;
  std::vector<std::thread> threads_;
  std::latch go_{1};
  bool released_ = false;
  std::optional<std::barrier<EndOfRound>> folded_;
  // The rounds' schedule, which the last worker to meet moves on.
  int64_t stretches_;
  int64_t first_ = 0;  // stretch of worker 0 in this round
  int count_ = 0;      // stretches sorted in this round
  int folding_ = 0;    // stretches of the round before, folded in this one
  int64_t round_ = 0;
  bool open_;  // counting has begun
  bool stop_ = false;
  bool stopped_ = false;  // a stop signal came
  int64_t countedEnd_;
  std::atomic<bool> abandoned_{false};
  std::mutex shownLock_;
  std::condition_variable endOfRun_;
  ReadProgress shown_;
  bool finished_ = false;
};

}  // namespace

StretchRead foldInStretches(const LogReading& reading, UpdateEngine& engine,
                            UpdateProgress& progress, int64_t& countedEnd) {
  countedEnd = reading.start;
  if (reading.start >= reading.logLength) return StretchRead::kDone;
  Crew crew(reading, engine);
  if (!crew.start(std::clamp(reading.workers, 1, engine.names().partitions())))
    return StretchRead::kNeedsChunks;
  return crew.showUntilDone(progress, countedEnd);
}

}  // namespace korva::manager
