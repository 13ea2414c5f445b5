// The log in stretches, several at once: each worker reads its stretch
// with a positioned read and folds it; then each worker merges its
// partitions of the names of every stretch of the round, in log order.
#include <algorithm>
#include <barrier>
#include <cstring>
#include <latch>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "common/file_services.h"
#include "common/thread_failure.h"
#include "manager/update_engine.h"
#include "manager/update_log_reader.h"
#include "manager/update_progress.h"
#include "manager/update_read.h"

namespace korva::manager {
namespace {

// A stretch reads on past its end to the end of its last line, which is
// shorter than a chunk (or the log is read chunk by chunk).
constexpr int64_t kReadOn = kLogChunk + 1;

struct Worker {
  Worker(platform::Files& files, const UpdateEngine& engine, int64_t stretch)
      : files(files),
        buffer(new char[static_cast<size_t>(stretch + kReadOn + 1) + kLineMaskPadding]()),
        fold(engine.makeFold()) {}
  FileServices files;  // its own fileError
  std::unique_ptr<char[]> buffer;
  BlockFold fold;
  BlockTally tally;  // the last stretch's, moved out of the fold
  int error = 0;
  bool needsChunks = false;
};

// The rounds' schedule, which the last worker to arrive moves on.
struct Schedule {
  int64_t stretches = 0;
  int64_t first = 0;      // stretch of worker 0 in this round
  int count = 0;          // stretches in this round
  int64_t doneFirst = 0;  // the round just finished
  int doneCount = 0;
  int workers = 1;
  bool open = false;  // counting has begun
  bool stop = false;
  bool halted = false;  // the run is to stop (progress.stopped()): no round after this one
  std::vector<std::unique_ptr<Worker>>* crew = nullptr;
  const ThreadFailure* failure = nullptr;

  void start() { count = open ? static_cast<int>(std::min<int64_t>(workers, stretches)) : 1; }
  // Between rounds, while every worker waits.
  void operator()() noexcept {
    doneFirst = first;
    doneCount = count;
    for (int i = 0; i < count; ++i) {
      const Worker& w = *(*crew)[static_cast<size_t>(i)];
      stop = stop || w.error != 0 || w.needsChunks;
      open = open || w.tally.gateOpened;
    }
    first += count;
    if (first >= stretches || failure->failed() || halted) stop = true;
    count = open ? static_cast<int>(std::min<int64_t>(workers, stretches - first)) : 1;
  }
};

// The barrier's step between rounds.
struct NextRound {
  Schedule* schedule;
  void operator()() noexcept { (*schedule)(); }
};

class StretchReader {
 public:
  StretchReader(int logHandle, int64_t start, int64_t logLength, int64_t stretch)
      : handle_(logHandle), start_(start), length_(logLength), stretch_(stretch) {}

  // Reads stretch `b` into the worker and folds the lines that start in it.
  void fold(Worker& w, int64_t b, bool open, int64_t& countedEnd) const {
    w.fold.reset(open);
    const int64_t nominal = start_ + b * stretch_;
    const int64_t nominalEnd = std::min(length_, nominal + stretch_);
    const int64_t from = b == 0 ? start_ : nominal - 1;
    const int64_t to = std::min(length_, nominalEnd + kReadOn);
    char* buf = w.buffer.get();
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
    const size_t next =
        w.fold.fold(std::string_view(buf + begin, end - begin), from + static_cast<int64_t>(begin));
    if (w.fold.tally().needsChunks) return needChunks(w);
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

}  // namespace

StretchRead foldInStretches(FileServices& files, int logHandle, int64_t start, int64_t logLength,
                            UpdateEngine& engine, UpdateProgress& progress, int workers,
                            int64_t& countedEnd, int64_t stretch) {
  countedEnd = start;
  if (start >= logLength) return StretchRead::kDone;
  RunNames& names = engine.names();
  const int partitions = names.partitions();

  std::vector<std::unique_ptr<Worker>> crew;
  for (int i = 0; i < std::clamp(workers, 1, partitions); ++i)
    crew.push_back(std::make_unique<Worker>(files.files(), engine, stretch));
  // Any step may fail: the workers then finish the round in hand without
  // working, and the failure goes on once they are joined. A run that is to
  // stop (a stop signal) ends the read after the round in hand.
  ThreadFailure failure;
  Schedule schedule;
  schedule.stretches = (logLength - start + stretch - 1) / stretch;
  schedule.open = engine.gateOpen();
  schedule.crew = &crew;
  schedule.failure = &failure;
  const StretchReader reader(logHandle, start, logLength, stretch);
  // Two meetings a round: once every stretch is folded, and once every
  // partition is merged (which moves the schedule on).
  std::optional<std::barrier<>> folded;
  std::optional<std::barrier<NextRound>> merged;
  std::latch go(1);
  bool abandoned = false;  // the meetings could not be set up: nobody works

  auto work = [&](int t) {
    Worker& me = *crew[static_cast<size_t>(t)];
    for (;;) {
      if (t < schedule.count && !failure.failed())
        failure.guard([&] { reader.fold(me, schedule.first + t, schedule.open, countedEnd); });
      folded->arrive_and_wait();
      bool failed = failure.failed();
      for (int i = 0; i < schedule.count; ++i) {
        const Worker& w = *crew[static_cast<size_t>(i)];
        failed = failed || w.error != 0 || w.needsChunks;
      }
      if (!failed) {
        failure.guard([&] {
          for (int k = t; k < partitions; k += schedule.workers)
            for (int i = 0; i < schedule.count; ++i)
              names.merge(k, crew[static_cast<size_t>(i)]->fold);
        });
      }
      if (t < schedule.count) me.tally = std::move(me.fold.tally());
      merged->arrive_and_wait();
      if (t == 0 && !failure.failed()) {
        // The finished round's tallies, in log order, and the screen.
        failure.guard([&] {
          for (int i = 0; i < schedule.doneCount; ++i)
            engine.addTally(crew[static_cast<size_t>(i)]->tally);
          const int64_t readTo =
              std::min(logLength, start + (schedule.doneFirst + schedule.doneCount) * stretch);
          progress.chunkDone(readTo, engine);
          schedule.halted = progress.stopped();
        });
      }
      if (schedule.stop) return;
    }
  };

  std::vector<std::thread> threads;
  for (size_t t = 1; t < crew.size(); ++t) {
    try {
      threads.emplace_back([&, t] {
        go.wait();
        if (!abandoned) work(static_cast<int>(t));
      });
    } catch (const std::system_error&) {
      break;  // no thread to be had (a process limit): fewer workers
    }
  }
  crew.resize(threads.size() + 1);
  schedule.workers = static_cast<int>(crew.size());
  schedule.start();
  abandoned = !failure.guard([&] {
    folded.emplace(schedule.workers);
    merged.emplace(schedule.workers, NextRound{&schedule});
  });
  go.count_down();
  if (!abandoned) work(0);
  for (std::thread& thread : threads) thread.join();
  failure.rethrow();

  for (const auto& w : crew) {
    if (w->error != 0) {
      files.fileError = w->error;
      return StretchRead::kFailed;
    }
    if (w->needsChunks) return StretchRead::kNeedsChunks;
  }
  return StretchRead::kDone;
}

}  // namespace korva::manager
