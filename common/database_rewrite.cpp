#include "common/database_rewrite.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "common/case_twins.h"
#include "common/class_upgrade.h"
#include "common/file_replacement.h"
#include "common/file_services.h"
#include "common/record_blocks.h"
#include "common/record_slots.h"
#include "common/thread_failure.h"

namespace korva {
namespace {

using platform::kCompatibility;
using platform::kReadWrite;

// A rewrite writes about a megabyte at a time. The 200-slot chunks of the
// lookup decide which records a search sees; here only the number of system
// calls changes.
constexpr size_t kBlockBytes = static_cast<size_t>(kRecordBlock) * kRecordSize;

// Whether a slot of a file without slot markers would read as one in a file
// with them.
bool looksLikeMarkedSlot(const char* slot) {
  return slot[1] == kLeadSlot || slot[1] == kContinuationSlot;
}

// What one pass over a block of stored slots tells: whether a slot may be a
// twin (case_twins.h), and whether one would read as a slot marker in a file
// without them. The loop asks of each record only in the blocks that hold
// one, and passes over the others' records whole.
struct BlockLook {
  bool mayHoldTwin = false;
  bool looksMarked = false;

  explicit BlockLook(std::string_view block) {
    uint64_t twin = 0;
    bool marked = false;
    for (size_t at = 0; at + kRecordSize <= block.size(); at += kRecordSize) {
      twin |= CaseTwins::twinBits(block.data() + at);
      marked |= looksLikeMarkedSlot(block.data() + at);
    }
    mayHoldTwin = twin != 0;
    looksMarked = marked;
  }
};

// The records the new file holds so far: slots, records, and whether one is
// a long record.
struct Written {
  int64_t slots = 0;
  int64_t records = 0;
  bool longRecord = false;

  void add(std::string_view appended) {
    forEachRecord(appended, true, [&](const char*, size_t n, size_t) {
      slots += static_cast<int64_t>(n);
      ++records;
      longRecord = longRecord || n > 1;
    });
  }
};

// Writes the blocks of the new database on a thread of its own, in the
// order they are handed over, so that writing the work file overlaps
// reading and merging the old one. A block that fails stops the writing:
// later blocks are dropped and the failure is told at the next hand-over.
// Where no thread can be had, each block is written when handed over. An
// exception of the writing thread stops it the same way, and finish()
// throws it on the caller's thread.
class BlockWriter {
 public:
  BlockWriter(platform::Files& files, int handle) : files_(files), handle_(handle) {
    try {
      thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
      // written on the caller's thread
    }
  }
  ~BlockWriter() { join(); }
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // Takes `block` (left empty, with room for the next one). False once a
  // write failed.
  bool put(std::string& block) {
    if (!thread_.joinable()) {
      if (error_ == 0) error_ = write(block);
      block.clear();
      return error_ == 0;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return queue_.size() < kQueued || error_ != 0; });
    if (error_ != 0) return false;
    queue_.push_back(std::move(block));
    block = spare_.empty() ? std::string() : std::move(spare_.back());
    if (!spare_.empty()) spare_.pop_back();
    block.clear();
    changed_.notify_all();
    return true;
  }
  // Waits until every block handed over is written (or dropped after a
  // failure); the first failure's error number, or 0.
  int finish() {
    join();
    failure_.rethrow();
    return error_;
  }

 private:
  // Blocks waiting at most: the reading stays a block or two ahead.
  static constexpr size_t kQueued = 2;

  void join() {
    if (thread_.joinable()) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
      }
      changed_.notify_all();
      thread_.join();
    }
  }

  void run() {
    if (failure_.guard([&] { writeQueued(); })) return;
    std::lock_guard<std::mutex> lock(mutex_);
    error_ = platform::kOtherError;
    changed_.notify_all();
  }
  void writeQueued() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return !queue_.empty() || ending_; });
      if (queue_.empty()) return;
      std::string block = std::move(queue_.front());
      queue_.pop_front();
      if (error_ == 0) {
        lock.unlock();
        const int error = write(block);
        lock.lock();
        error_ = error;
      }
      spare_.push_back(std::move(block));
      changed_.notify_all();
    }
  }
  int write(const std::string& block) {
    files_.writeBytes(handle_, block);
    return files_.fileError;
  }

  FileServices files_;  // its own fileError
  int handle_;
  ThreadFailure failure_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> queue_;
  std::vector<std::string> spare_;
  bool ending_ = false;
  int error_ = 0;
};

// The stored database, open until the new one has its name, and closed
// however the rewrite ends (a failed call, the rules saying no, an exception
// unwinding through it) after the work file is dealt with.
class StoredDatabase {
 public:
  StoredDatabase(FileServices& files, int& handle) : files_(files), handle_(handle) {}
  ~StoredDatabase() { close(); }
  StoredDatabase(const StoredDatabase&) = delete;
  StoredDatabase& operator=(const StoredDatabase&) = delete;

  // Closes it, leaving fileError as it was.
  void close() {
    const int error = files_.fileError;
    closed();
    files_.fileError = error;
  }
  // Closes it once the new database has the name; fileError is the close's.
  void closed() {
    if (handle_ >= 0) files_.closeFile(handle_);
    handle_ = -1;
  }

 private:
  FileServices& files_;
  int& handle_;
};

}  // namespace

int createDatabase(FileServices& files) {
  files.createFile(kDatabaseFile);
  if (files.fileError != 0) return files.fileError;
  const int handle = files.openFile(kDatabaseFile, kReadWrite, kCompatibility);
  if (handle < 0) return files.fileError;
  files.writeBytes(handle, DatabaseHeader{}.serialize());
  const int error = files.fileError;
  files.closeFile(handle);
  return error != 0 ? error : files.fileError;
}

FileFailure rewriteDatabase(FileServices& files, int& handle, DatabaseHeader& header,
                            DatabaseRewrite& rules, const DatabaseFiles& names) {
  StoredDatabase storedDatabase(files, handle);
  FileReplacement replacement(files, names.database, names.work);
  // Ends before the rewrite's files are closed, however the rewrite ends.
  std::optional<BlockWriter> writer;
  auto abandon = [&] {
    replacement.abandon();
    storedDatabase.close();
  };
  auto fail = [&](const std::string& failed) {
    std::string file = failed;
    // A block that could not be written lies before whatever failed since:
    // that is the failure.
    if (const int error = writer ? writer->finish() : 0; error != 0) {
      files.fileError = error;
      file = names.work;
    }
    FileFailure failure{files.fileError != 0 ? files.fileError : platform::kOtherError, file};
    abandon();
    files.fileError = failure.code;
    return failure;
  };
  // The rules asked to stop: the old database stays, and nothing failed.
  auto stop = [&] {
    if (writer) writer->finish();
    abandon();
    return FileFailure{};
  };

  const int64_t length = files.fileLength(handle);
  if (length < 0) return fail(names.database);
  const int64_t stored = std::max<int64_t>(0, (length - kHeaderSize) / kRecordSize);
  const bool markers = header.slotMarkers();
  ClassUpgrade upgrade;
  CaseTwins twins;
  if (const int error = upgrade.scan(files, handle, header, stored); error != 0) {
    files.fileError = error;
    return fail(names.database);
  }

  if (replacement.begin().failed()) return fail(names.work);
  const int work = replacement.handle();
  // Until the records are written the old grouping stands in the header.
  std::string pending = header.serialize();
  pending.reserve(kBlockBytes + kHeaderSize);
  writer.emplace(files.files(), work);
  auto writeOut = [&] {
    if (pending.empty()) return true;  // a write of nothing is refused with 83
    const bool written = writer->put(pending);
    pending.reserve(kBlockBytes + kHeaderSize);
    return written;
  };

  RecordBlocks blocks(files, handle, stored, markers);
  std::string_view block;
  size_t at = 0;  // bytes of the block offered
  bool blockMayHoldTwin = false;
  bool blockLooksPlain = false;  // no slot markers, nor slots that read as them
  std::array<int32_t, kClassCount> newEnd{};
  Written written;
  int64_t readSoFar = 0;  // slots
  int64_t offered = 0;
  for (int k = 0; k < kClassCount; ++k) {
    rules.beginClass(k);
    if (!rules.goOn()) return stop();
    // The stored grouping, made sound: ends never go back or past the file,
    // and whatever follows the last end belongs to the last class.
    const int64_t end =
        k == kClassCount - 1 ? stored : std::clamp<int64_t>(header.classEnd[k], readSoFar, stored);
    const bool movesIn = upgrade.movesInto(k);
    const bool movesOut = k == kClassCount - 1;
    while (readSoFar < end) {
      if (at == block.size()) {
        if (!rules.goOn()) return stop();
        block = blocks.next();
        if (block.empty()) return fail(names.database);
        at = 0;
        rules.recordsAhead(block.data(), block.size() / kRecordSize, markers);
        const BlockLook look(block);
        blockMayHoldTwin = look.mayHoldTwin;
        blockLooksPlain = !markers && !look.looksMarked;
      }
      // Records that are neither left out, moved, nor needed by the twins
      // and that the rules keep as they are: passed over whole, so that
      // blocks no run entry touches cost a copy.
      const bool passOver =
          blockLooksPlain && !movesIn && !movesOut && (!blockMayHoldTwin || twins.noted(k));
      // The block's records up to the class's end. Kept records that follow
      // each other are appended together; the work file is written in the
      // same blocks as one by one.
      char* const base = blocks.data();
      const char* run = base + at;
      size_t runBytes = 0;
      while (at < block.size() && readSoFar < end) {
        char* slot = base + at;
        if (passOver) {
          // As many as fill the write-out block, which is then written
          // where one by one would have written it.
          const size_t room =
              (kBlockBytes - pending.size() - runBytes + kRecordSize - 1) / kRecordSize;
          const size_t left = std::min<size_t>((block.size() - at) / kRecordSize,
                                               static_cast<size_t>(end - readSoFar));
          if (const size_t m = rules.keptAsTheyAre(slot, std::min(left, room)); m != 0) {
            readSoFar += static_cast<int64_t>(m);
            offered += static_cast<int64_t>(m);
            written.slots += static_cast<int64_t>(m);
            written.records += static_cast<int64_t>(m);
            at += m * kRecordSize;
            runBytes += m * kRecordSize;
            if (pending.size() + runBytes >= kBlockBytes) {
              pending.append(run, runBytes);
              run = base + at;
              runBytes = 0;
              if (!writeOut()) return fail(names.work);
            }
            continue;
          }
        }
        const size_t n =
            markers ? std::min(recordSlots(slot, true), (block.size() - at) / kRecordSize) : 1;
        readSoFar += static_cast<int64_t>(n);
        at += n * kRecordSize;
        const bool shortRecord = n == 1 && !(markers && isContinuationSlot(slot));
        // Left out: what would read as slot markers, and what moves to
        // another class.
        bool keep = !(!markers && looksLikeMarkedSlot(slot)) &&
                    !(movesOut && shortRecord && ClassUpgrade::moves(slot));
        if (keep) {
          if (movesIn && shortRecord) upgrade.offer(slot);
          keep = rules.keepRecord(k, offered++, slot, n);
          if (blockMayHoldTwin && keep && shortRecord && CaseTwins::mayBeTwin(slot)) twins.note(k);
        }
        if (!keep) {
          pending.append(run, runBytes);
          run = base + at;
          runBytes = 0;
          continue;
        }
        runBytes += n * kRecordSize;
        written.slots += static_cast<int64_t>(n);
        ++written.records;
        if (n > 1) written.longRecord = true;
        if (pending.size() + runBytes >= kBlockBytes) {
          pending.append(run, runBytes);
          run = base + at;
          runBytes = 0;
          if (!writeOut()) return fail(names.work);
        }
      }
      pending.append(run, runBytes);
    }
    if (upgrade.movesInto(k)) {
      std::string moved = upgrade.leftFor(k);
      for (size_t m = 0; m < moved.size(); m += kRecordSize) {
        if (!rules.keepRecord(k, offered++, moved.data() + m, 1)) continue;
        pending.append(moved, m, kRecordSize);
        ++written.slots;
        ++written.records;
      }
    }
    const size_t before = pending.size();
    rules.appendNewRecords(k, pending);
    written.add(std::string_view(pending).substr(before));
    newEnd[k] = static_cast<int32_t>(written.slots);
    if (pending.size() >= kBlockBytes && !writeOut()) return fail(names.work);
  }
  if (!writeOut() || writer->finish() != 0) return fail(names.work);
  // Records the rules kept but merged into a twin of theirs are written too:
  // what the rules see is the count of records they kept.
  if (twins.any()) {
    std::string stored(kHeaderSize, '\0');
    if (files.readBytesAt(handle, 0, stored.data(), stored.size()) != stored.size())
      return fail(names.database);
    if (twins.merge(files, work, newEnd, DatabaseHeader::parse(stored).lastTransferDate) < 0)
      return fail(names.work);
  }

  DatabaseHeader final = header;
  final.classEnd = newEnd;
  if (written.longRecord) {
    final.formatVersion = kLongRecordsVersion;
  } else if (header.formatVersion == kLongRecordsVersion) {
    final.formatVersion = kNewFormatVersion;
  }
  if (!writeDatabaseHeader(files, work, final)) return fail(names.work);
  if (replacement.finish().failed()) return fail(names.work);
  if (!rules.goOn() || !rules.approve(offered, written.records)) {
    abandon();
    return {};
  }
  if (FileFailure f = rules.beforeReplace(handle); f.failed()) {
    abandon();
    files.fileError = f.code;
    return f;
  }
  // Renamed while the old database is still open under this run's lock: no
  // one can open the old file between its close and the rename, and whoever
  // opens the name after the rename finds the complete new file.
  if (replacement.replace().failed()) return fail(names.database);
  storedDatabase.closed();
  if (files.fileError != 0) return {files.fileError, names.database};
  header = final;
  return {};
}

FileFailure rewriteHeader(FileServices& files, int& handle, const DatabaseHeader& header,
                          const DatabaseFiles& names) {
  int links = 0;
  if (files.files().linkCount(handle, links) != 0 || links != 1) {
    DatabaseHeader replaced = header;
    DatabaseRewrite keepEverything;
    return rewriteDatabase(files, handle, replaced, keepEverything, names);
  }
  if (writeDatabaseHeader(files, handle, header)) files.flushFile(handle);
  FileFailure failure{files.fileError, files.fileError != 0 ? names.database : std::string()};
  files.closeFile(handle);
  handle = -1;
  return failure;
}

}  // namespace korva
