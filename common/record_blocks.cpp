#include "common/record_blocks.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "common/file_services.h"
#include "common/record_slots.h"
#include "common/thread_failure.h"
#include "common/transfer_database.h"

namespace korva {

RecordBlocks::RecordBlocks(FileServices& files, int handle, int64_t slots, bool slotMarkers)
    : files_(files), handle_(handle), left_(std::max<int64_t>(slots, 0)), markers_(slotMarkers) {
  files_.seekFile(handle_, kHeaderSize);
  failed_ = files_.fileError != 0;
}

std::string_view RecordBlocks::next() {
  if (failed_) return {};
  if (block_.empty())
    block_.resize(static_cast<size_t>((kRecordBlock + kMostRecordSlots) * kRecordSize));
  // The slots the last block held back move to the front.
  std::copy(block_.begin() + static_cast<std::ptrdiff_t>(heldAt_),
            block_.begin() + static_cast<std::ptrdiff_t>(heldAt_ + heldBytes_), block_.begin());
  size_t size = heldBytes_;
  first_ = done_ - static_cast<int64_t>(heldBytes_ / kRecordSize);
  heldBytes_ = 0;
  const int64_t n = std::min(left_, kRecordBlock);
  if (n > 0) {
    const auto bytes = static_cast<size_t>(n * kRecordSize);
    files_.readInto(handle_, block_.data() + size, bytes);
    // The length was taken before the reading: a file that shrank since is
    // a read error, not a shorter database.
    if (files_.fileError != 0) {
      failed_ = true;
      return {};
    }
    done_ += n;
    left_ -= n;
    size += bytes;
  }
  const std::string_view block(block_.data(), size);
  const size_t whole = left_ > 0 ? wholeRecordSlots(block, markers_) * kRecordSize : size;
  heldAt_ = whole;
  heldBytes_ = size - whole;
  return block.substr(0, whole);
}

namespace {

// Reads slots [from, to) of the open database into `out`; fileError.
int readSlots(FileServices& files, int handle, int64_t from, int64_t to, std::string& out) {
  out.resize(static_cast<size_t>(std::max<int64_t>(0, to - from) * kRecordSize));
  if (out.empty()) return 0;
  files.readBytesAt(handle, kHeaderSize + from * kRecordSize, out.data(), out.size());
  return files.fileError;
}

// Appends to `out`, which ends at slot `end`, the slots of its last record
// that lie past it (up to slot `slots`); fileError.
int readOn(FileServices& files, int handle, int64_t end, int64_t slots, std::string& out) {
  const size_t whole = wholeRecordSlots(out, true) * kRecordSize;
  if (whole == out.size()) return 0;
  const size_t need = recordSlots(out.data() + whole, true) * kRecordSize - (out.size() - whole);
  const int64_t more = std::min<int64_t>(static_cast<int64_t>(need / kRecordSize),
                                         std::max<int64_t>(0, slots - end));
  if (more == 0) return 0;
  std::string rest;
  if (const int error = readSlots(files, handle, end, end + more, rest); error != 0) return error;
  out += rest;
  return 0;
}

}  // namespace

int readRecordsBeginningIn(FileServices& files, int handle, bool slotMarkers, int64_t first,
                           int64_t end, int64_t slots, std::string& out, int64_t* start) {
  *start = first;
  if (const int error = readSlots(files, handle, first, end, out); error != 0) return error;
  if (!slotMarkers || out.empty()) return 0;
  size_t skip = 0;
  if (first > 0) {
    while (skip < out.size() && isContinuationSlot(out.data() + skip)) skip += kRecordSize;
    out.erase(0, skip);
    *start = first + static_cast<int64_t>(skip / kRecordSize);
  }
  return readOn(files, handle, end, slots, out);
}

namespace {

// 256 KB of slots: a block and what is made of it stay in the cache.
constexpr int64_t kRunBlock = 5461;

int readRun(FileServices& files, int handle, bool markers, size_t run, int64_t first, int64_t end,
            int64_t slots, const RecordRunVisitor& visit) {
  std::string buffer;
  // Where the next record begins: the slots before it in a block belong to
  // the record before. At a run's first slot that is known only from the
  // slots themselves (the run before checks what follows its last record).
  int64_t next = first;
  bool startKnown = first == 0 || !markers;
  for (int64_t at = first; at < end;) {
    const int64_t blockEnd = std::min(end, at + kRunBlock);
    if (next >= blockEnd) {
      at = blockEnd;
      continue;
    }
    int64_t begin = startKnown ? next : at;
    int error = readSlots(files, handle, begin, blockEnd, buffer);
    if (error == 0 && markers) {
      if (!startKnown) {
        size_t skip = 0;
        while (skip < buffer.size() && isContinuationSlot(buffer.data() + skip))
          skip += kRecordSize;
        buffer.erase(0, skip);
        begin += static_cast<int64_t>(skip / kRecordSize);
        startKnown = true;
      }
      error = readOn(files, handle, blockEnd, slots, buffer);
    }
    if (error != 0) return error;
    next = begin + static_cast<int64_t>(buffer.size() / kRecordSize);
    if (!buffer.empty() && !visit(run, buffer, begin)) return 0;
    at = blockEnd;
  }
  if (!markers || next >= slots) return 0;
  // Continuation slots after the run's last record: the next run would take
  // them as its first record's; they are no one's.
  std::string after;
  if (const int error =
          readSlots(files, handle, next, std::min<int64_t>(slots, next + kMostRecordSlots), after);
      error != 0)
    return error;
  size_t stray = 0;
  while (stray < after.size() && isContinuationSlot(after.data() + stray)) stray += kRecordSize;
  if (stray > 0) visit(run, std::string_view(after).substr(0, stray), next);
  return 0;
}

}  // namespace

size_t readRecordRuns(FileServices& files, int handle, int64_t slots, bool slotMarkers, int runs,
                      const RecordRunVisitor& visit, std::vector<int>& readErrors) {
  slots = std::max<int64_t>(slots, 0);
  const auto count =
      static_cast<size_t>(std::clamp<int64_t>(slots / (4 * kRunBlock), 1, std::max(runs, 1)));
  readErrors.assign(count, 0);
  auto runOf = [&](size_t r) {
    FileServices own(files.files());  // each thread its own fileError
    const auto n = static_cast<int64_t>(count);
    readErrors[r] = readRun(own, handle, slotMarkers, r, slots * static_cast<int64_t>(r) / n,
                            slots * static_cast<int64_t>(r + 1) / n, slots, visit);
  };
  // What a run throws is thrown here, once every run's thread is joined.
  // This thread only waits for them: one that went on with a run of its own
  // beside those it started would share a processor with one of them where
  // the scheduler puts a new thread beside its maker (as some virtual
  // machines' do), and the two runs would take turns.
  ThreadFailure failure;
  std::vector<std::thread> threads;
  size_t started = 0;
  for (; count > 1 && started < count; ++started) {
    try {
      threads.emplace_back([&, started] { failure.guard([&] { runOf(started); }); });
    } catch (const std::system_error&) {
      break;  // no thread to be had: the rest on this one
    }
  }
  for (std::thread& t : threads) t.join();
  failure.rethrow();
  for (size_t r = started; r < count; ++r) runOf(r);
  return count;
}

}  // namespace korva
