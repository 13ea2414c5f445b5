// /EXPORT:JSON and /EXPORT:CSV: every record of KORVA.DAT in database order,
// streamed to standard output.
//
// Turning records into text costs far more than reading them, so a few
// threads each read a block with a positioned read and turn it into text,
// while this one writes the finished blocks in order. Each block has a slot
// (input, text, field reader) that is reused once its text is written:
// memory stays the same whatever the size of the database.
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
#include "common/text_ops.h"
#include "common/thread_failure.h"
#include "common/transfer_database.h"
#include "manager/export_format.h"
#include "manager/failure_lines.h"
#include "manager/manager_run.h"
#include "manager/plain_commands.h"

namespace korva::manager {
namespace {

// Each thread turns about 10 million records a second into text, the
// reading goes several times faster: up to 8 threads, fewer on a smaller
// machine.
constexpr unsigned kMostThreads = 8;
// Half a megabyte of records a block, two slots a thread: a thread that has
// turned its block into text takes another while the block before it is
// still being made, instead of waiting for its slot; the slots hold no more
// than one megabyte blocks, one a thread, did.
constexpr int64_t kExportBlock = kRecordBlock / 2;
constexpr size_t kSlotsPerThread = 2;

struct Slot {
  std::string records;
  std::string text;
  ExportFieldReader reader;
  int64_t block = -1;  // whose text it holds once ready
  // The block the slot takes next: blocks take their slots in turn, so a
  // later block never takes the slot an earlier one waits for.
  int64_t turn = 0;
  bool ready = false;
  int readError = 0;
};

// The blocks handed out in order, each to a slot that its writing freed.
class ExportBlocks {
 public:
  ExportBlocks(platform::Files& files, int handle, int64_t records, bool slotMarkers,
               const ExportFormat& format, size_t slots)
      : files_(files),
        handle_(handle),
        records_(records),
        slotMarkers_(slotMarkers),
        format_(format),
        slots_(slots) {
    for (size_t i = 0; i < slots_.size(); ++i) slots_[i].turn = static_cast<int64_t>(i);
  }

  int64_t count() const { return (records_ + kExportBlock - 1) / kExportBlock; }

  // A worker: takes the next block while there is one, waits for its slot,
  // reads it and turns it into text. A failure stops every worker and the
  // writing; rethrowFailure() throws it once they are joined.
  void work() {
    if (!failure_.guard([&] { workBlocks(); })) stop();
  }
  void workBlocks() {
    FileServices files(files_);  // its own fileError
    for (;;) {
      int64_t b;
      Slot* slot;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        if (next_ >= count() || stop_) return;
        b = next_++;
        slot = &slots_[static_cast<size_t>(b) % slots_.size()];
        changed_.wait(lock, [&] { return stop_ || (slot->block == -1 && slot->turn == b); });
        if (stop_) return;
        slot->block = b;
      }
      fill(files, *slot, b);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        slot->ready = true;
      }
      changed_.notify_all();
    }
  }

  // Reads the records that begin in block b into `slot` and turns them into
  // text.
  void fill(FileServices& files, Slot& slot, int64_t b) const {
    const int64_t first = b * kExportBlock;
    int64_t start = first;
    slot.readError = readRecordsBeginningIn(files, handle_, slotMarkers_, first,
                                            std::min(records_, first + kExportBlock), records_,
                                            slot.records, &start);
    slot.text.clear();
    if (slot.readError == 0)
      appendRecords(format_, slot.reader, slot.records, slotMarkers_, b == 0, slot.text);
  }

  // Block b's slot once its text is ready; none once a worker failed.
  Slot* await(int64_t b) {
    Slot& slot = slots_[static_cast<size_t>(b) % slots_.size()];
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return (slot.ready && slot.block == b) || failure_.failed(); });
    return failure_.failed() ? nullptr : &slot;
  }
  // Its text is written: the slot takes a later block.
  void release(Slot& slot) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      slot.ready = false;
      slot.turn = slot.block + static_cast<int64_t>(slots_.size());
      slot.block = -1;
    }
    changed_.notify_all();
  }
  void rethrowFailure() { failure_.rethrow(); }
  // No more blocks are started; workers waiting for a slot give up.
  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
  }

 private:
  platform::Files& files_;
  int handle_;
  int64_t records_;  // slots
  bool slotMarkers_;
  const ExportFormat& format_;
  std::vector<Slot> slots_;
  std::mutex mutex_;
  std::condition_variable changed_;
  ThreadFailure failure_;
  int64_t next_ = 0;
  bool stop_ = false;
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
  ExportBlocks blocks(files.files(), handle, records, header.slotMarkers(), format,
                      kSlotsPerThread * threads);
  std::vector<std::thread> workers;
  for (size_t t = 0; t < threads && static_cast<int64_t>(t) < blocks.count(); ++t) {
    try {
      workers.emplace_back([&blocks] { blocks.work(); });
    } catch (const std::system_error&) {
      break;  // no thread to be had (a limit of processes): fewer
    }
  }
  // With no worker at all, this thread turns the blocks into text itself.
  if (workers.empty()) blocks.stop();
  FileServices alone(files.files());
  Slot single;
  int readError = 0;
  // A signal is taken between blocks; a write it cuts short is not a
  // failure of standard output.
  int stoppedBy = 0;
  for (int64_t b = 0; b < blocks.count() && out; ++b) {
    if ((stoppedBy = pendingStop(m)) != 0) break;
    Slot* slot = &single;
    if (workers.empty()) {
      blocks.fill(alone, single, b);
    } else if ((slot = blocks.await(b)) == nullptr) {
      break;
    }
    if ((readError = slot->readError) != 0) break;
    out.write(slot->text.data(), static_cast<std::streamsize>(slot->text.size()));
    if (!workers.empty()) blocks.release(*slot);
  }
  blocks.stop();
  for (std::thread& t : workers) t.join();
  files.closeFile(handle);
  blocks.rethrowFailure();
  if (stoppedBy == 0) stoppedBy = pendingStop(m);
  if (stoppedBy != 0) return endStoppedCommand(m, stoppedBy);
  if (readError != 0)
    return endPlainCommand(m, kExitFailed, fileFailureLine(m, {readError, kDatabaseFile, "read"}));
  out << format.closing;
  out.flush();
  if (!out) return endUnwrittenOutput(m, out, "the export");
  return endPlainCommand(m, kExitDone, "");
}

}  // namespace korva::manager
