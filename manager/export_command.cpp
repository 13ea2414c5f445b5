// /EXPORT:JSON and /EXPORT:CSV: every record of KORVA.DAT in database order,
// streamed to standard output.
//
// Turning records into text costs far more than reading them, so a thread
// for each processor takes the next block, reads it with a positioned read
// and turns it into text. Whichever thread finishes the block
// that is to be written next hands it, and those after it that are made, to
// standard output without a copy; the output writes it on a thread of its own
// while the makers go on. A block is taken only a few blocks ahead of the one
// to be written next: memory stays the same whatever the size of the
// database, and the blocks' buffers are filled again and again.
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <system_error>
#include <thread>
#include <vector>

#include "common/file_services.h"
#include "common/program_exit.h"
#include "common/record_blocks.h"
#include "common/thread_failure.h"
#include "common/transfer_database.h"
#include "manager/export_format.h"
#include "manager/failure_lines.h"
#include "manager/manager_run.h"
#include "manager/plain_commands.h"
#include "platform/stoppable_output.h"

namespace korva::manager {
namespace {

// Each thread turns some 30 million records a second into text, reading
// them is as fast again: up to 8 threads, fewer on a smaller machine.
constexpr unsigned kMostThreads = 8;
// A quarter of a megabyte of records a block, so that a block's records
// and its text stay near the processor that makes it; a thread may run two
// blocks ahead, so that it takes another block while the one before its own
// is still being made, instead of waiting.
constexpr int64_t kExportBlock = kRecordBlock / 4;
constexpr size_t kBlocksPerThread = 2;

struct MadeBlock {
  BlockText text;
  int readError = 0;
  bool ready = false;  // made, not yet handed to the output
};

class ExportRun {
 public:
  ExportRun(ManagerRun& m, std::ostream& out, int handle, int64_t records, bool slotMarkers,
            const ExportFormat& format, size_t threads)
      : m_(m),
        out_(out),
        handle_(handle),
        records_(records),
        slotMarkers_(slotMarkers),
        format_(format),
        made_(kBlocksPerThread * threads) {}

  int64_t count() const { return (records_ + kExportBlock - 1) / kExportBlock; }

  // A thread's share: blocks until there are none left. A failure stops
  // every thread; rethrowFailure() throws it once they are joined.
  void work() {
    if (!failure_.guard([&] { makeBlocks(); })) stop();
  }
  void rethrowFailure() { failure_.rethrow(); }
  // Why the blocks stopped before the end: a read error, a stop signal
  // (else 0); or the output failed (out_ tells).
  int readError() const { return readError_; }
  int stoppedBy() const { return stoppedBy_; }

 private:
  MadeBlock& made(int64_t b) { return made_[static_cast<size_t>(b) % made_.size()]; }

  void makeBlocks() {
    FileServices files(m_.files.files());  // its own fileError
    ExportFieldReader reader;
    std::string records;  // a block's records and the slack after them
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] {
        return stop_ || next_ >= count() || next_ < handed_ + static_cast<int64_t>(made_.size());
      });
      if (stop_ || next_ >= count()) return;
      const int64_t b = next_++;
      MadeBlock& block = made(b);
      lock.unlock();
      make(files, reader, records, block, b);
      lock.lock();
      block.ready = true;
      handReady(lock);
    }
  }

  // Reads the records that begin in block b and turns them into text.
  void make(FileServices& files, ExportFieldReader& reader, std::string& records, MadeBlock& block,
            int64_t b) const {
    const int64_t first = b * kExportBlock;
    int64_t start = first;
    block.readError =
        readRecordsBeginningIn(files, handle_, slotMarkers_, first,
                               std::min(records_, first + kExportBlock), records_, records, &start);
    block.text.length = 0;
    if (block.readError != 0) return;
    const size_t size = records.size();
    records.resize(size + kTextSlack);
    appendRecords(format_, reader, std::string_view(records.data(), size), slotMarkers_, b == 0,
                  block.text);
  }

  // Hands the blocks that are made, in order, to the output, unless another
  // thread is at it already (it hands this thread's block too).
  void handReady(std::unique_lock<std::mutex>& lock) {
    if (handing_) return;
    handing_ = true;
    while (!stop_ && handed_ < count() && made(handed_).ready) {
      MadeBlock& block = made(handed_);
      if (block.readError != 0) {
        readError_ = block.readError;
        stop_ = true;
        break;
      }
      // A signal is taken between blocks.
      if ((stoppedBy_ = pendingStop(m_)) != 0) {
        stop_ = true;
        break;
      }
      lock.unlock();
      const bool written = platform::handOver(out_, block.text.bytes, block.text.length);
      lock.lock();
      block.ready = false;
      ++handed_;
      if (!written) stop_ = true;
      changed_.notify_all();
    }
    handing_ = false;
    if (stop_) changed_.notify_all();
  }

  // No more blocks are taken; threads waiting for their turn give up.
  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
  }

  ManagerRun& m_;
  std::ostream& out_;
  int handle_;
  int64_t records_;  // slots
  bool slotMarkers_;
  const ExportFormat& format_;
  std::vector<MadeBlock> made_;  // block b in made_[b % size]
  std::mutex mutex_;
  std::condition_variable changed_;
  ThreadFailure failure_;
  int64_t next_ = 0;    // the next block to take
  int64_t handed_ = 0;  // the next block to hand to the output
  bool handing_ = false;
  bool stop_ = false;
  int readError_ = 0;
  int stoppedBy_ = 0;
};

}  // namespace

RunEnd runExport(ManagerRun& m, std::ostream& out, bool json) {
  const ExportFormat& format = json ? kJsonExport : kCsvExport;
  FileServices& files = m.files;
  const OrEnd<OpenedDatabase> opened = openDatabaseToRead(m, true);
  if (opened.ended()) return opened.end();
  const int handle = opened->handle;
  const DatabaseHeader& header = opened->header;
  const int64_t records = (files.fileLength(handle) - kHeaderSize) / kRecordSize;

  const std::string opening = format.opening(header);
  out.write(opening.data(), static_cast<std::streamsize>(opening.size()));
  // As many threads as processors the run may use (its affinity mask).
  const auto threads = static_cast<size_t>(
      std::clamp(m.platform.system.usableProcessors(), 1, static_cast<int>(kMostThreads)));
  ExportRun run(m, out, handle, records, header.slotMarkers(), format, threads);
  std::vector<std::thread> workers;
  for (size_t t = 0; t < threads && static_cast<int64_t>(t) < run.count(); ++t) {
    try {
      workers.emplace_back([&run] { run.work(); });
    } catch (const std::system_error&) {
      break;  // no thread to be had (a limit of processes): fewer
    }
  }
  // This thread only waits for them (see readRecordRuns), or makes the
  // blocks itself when it has no thread.
  if (workers.empty()) run.work();
  for (std::thread& t : workers) t.join();
  files.closeFile(handle);
  run.rethrowFailure();
  // A write that a signal cut short is not a failure of standard output.
  int stoppedBy = run.stoppedBy();
  if (stoppedBy == 0) stoppedBy = pendingStop(m);
  if (stoppedBy != 0) return endStoppedCommand(m, stoppedBy);
  if (run.readError() != 0) {
    return endPlainCommand(m, kExitFailed,
                           fileFailureLine(m, {run.readError(), kDatabaseFile, "read"}));
  }
  out << format.closing;
  out.flush();
  if (!out) return endUnwrittenOutput(m, out, "the export");
  return endPlainCommand(m, kExitDone, "");
}

}  // namespace korva::manager
