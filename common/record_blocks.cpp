#include "common/record_blocks.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "common/file_services.h"
#include "common/thread_failure.h"
#include "common/transfer_database.h"

namespace korva {

RecordBlocks::RecordBlocks(FileServices& files, int handle, int64_t records)
    : files_(files), handle_(handle), left_(std::max<int64_t>(records, 0)) {
  files_.seekFile(handle_, kHeaderSize);
  failed_ = files_.fileError != 0;
}

std::string_view RecordBlocks::next(std::string& buffer) {
  if (failed_ || left_ == 0) return {};
  const int64_t n = std::min(left_, kRecordBlock);
  buffer.resize(static_cast<size_t>(n * kRecordSize));
  files_.readBytes(handle_, buffer);
  // The length was taken before the reading: a file that shrank since is
  // a read error, not a shorter database.
  if (files_.fileError != 0) {
    failed_ = true;
    return {};
  }
  first_ = done_;
  done_ += n;
  left_ -= n;
  return buffer;
}

namespace {

// 256 KB of records: a block and what is made of it stay in the cache.
constexpr int64_t kRunBlock = 5461;

int readRun(FileServices& files, int handle, size_t run, int64_t first, int64_t end,
            const RecordRunVisitor& visit) {
  std::string buffer;
  for (int64_t at = first; at < end;) {
    const int64_t n = std::min(end - at, kRunBlock);
    buffer.resize(static_cast<size_t>(n * kRecordSize));
    files.readBytesAt(handle, kHeaderSize + at * kRecordSize, buffer.data(), buffer.size());
    if (files.fileError != 0) return files.fileError;
    if (!visit(run, buffer, at)) return 0;
    at += n;
  }
  return 0;
}

}  // namespace

size_t readRecordRuns(FileServices& files, int handle, int64_t records, int runs,
                      const RecordRunVisitor& visit, std::vector<int>& readErrors) {
  records = std::max<int64_t>(records, 0);
  const auto count =
      static_cast<size_t>(std::clamp<int64_t>(records / (4 * kRunBlock), 1, std::max(runs, 1)));
  readErrors.assign(count, 0);
  auto runOf = [&](size_t r) {
    FileServices own(files.files());  // each thread its own fileError
    const auto n = static_cast<int64_t>(count);
    readErrors[r] = readRun(own, handle, r, records * static_cast<int64_t>(r) / n,
                            records * static_cast<int64_t>(r + 1) / n, visit);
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
