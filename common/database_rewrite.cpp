#include "common/database_rewrite.h"

#include <algorithm>

#include "common/file_services.h"

namespace korva {
namespace {

using platform::kCompatibility;
using platform::kReadWrite;

// Writes whole 200-record chunks of `pending` and keeps the rest for later;
// with `all` the rest goes out too.
bool writeChunks(FileServices& files, int handle, std::string& pending, bool all) {
  size_t done = 0;
  while (pending.size() - done >= static_cast<size_t>(kDatabaseChunk) ||
         (all && done < pending.size())) {
    const size_t n = std::min(pending.size() - done, static_cast<size_t>(kDatabaseChunk));
    files.writeBytes(handle, pending.substr(done, n));
    if (files.fileError != 0) return false;
    done += n;
  }
  pending.erase(0, done);
  return true;
}

// Hands out the stored records in file order, reading 200 at a time.
class RecordReader {
 public:
  RecordReader(FileServices& files, int handle) : files_(files), handle_(handle) {}

  // The next record's 48 bytes, or nullptr with fileError set.
  char* next() {
    if (at_ + kRecordSize > chunk_.size()) {
      chunk_.assign(kDatabaseChunk, '\0');
      files_.readBytes(handle_, chunk_);
      if (files_.fileError == platform::kReadPastEnd) files_.fileError = 0;
      at_ = 0;
      if (files_.fileError != 0 || chunk_.size() < static_cast<size_t>(kRecordSize)) {
        if (files_.fileError == 0) files_.fileError = platform::kReadPastEnd;
        return nullptr;
      }
    }
    char* record = chunk_.data() + at_;
    at_ += kRecordSize;
    return record;
  }

 private:
  FileServices& files_;
  int handle_;
  std::string chunk_;
  size_t at_ = 0;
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

RewriteResult rewriteDatabase(FileServices& files, int& handle, DatabaseHeader& header,
                              DatabaseRewrite& rules) {
  int work = -1;
  auto fail = [&](const char* file) {
    RewriteResult result{files.fileError != 0 ? files.fileError : platform::kOtherError, file};
    if (work >= 0) files.closeFile(work);
    if (handle >= 0) files.closeFile(handle);
    handle = -1;
    files.deleteFile(kWorkFile);
    files.fileError = result.error;
    return result;
  };

  const int64_t length = files.fileLength(handle);
  if (length < 0) return fail(kDatabaseFile);
  const int64_t stored = std::max<int64_t>(0, (length - kHeaderSize) / kRecordSize);

  files.createFile(kWorkFile);
  if (files.fileError != 0) return fail(kWorkFile);
  work = files.openFile(kWorkFile, kReadWrite, kCompatibility);
  if (work < 0) return fail(kWorkFile);
  // Until the records are written the old grouping stands in the header.
  files.writeBytes(work, header.serialize());
  if (files.fileError != 0) return fail(kWorkFile);

  files.seekFile(handle, kHeaderSize);
  if (files.fileError != 0) return fail(kDatabaseFile);
  RecordReader reader(files, handle);
  std::array<int32_t, kClassCount> newEnd{};
  std::string pending;
  int64_t readSoFar = 0;
  int64_t written = 0;
  for (int k = 0; k < kClassCount; ++k) {
    rules.beginClass(k);
    // The stored grouping, made sound: ends never go back or past the file,
    // and whatever follows the last end belongs to the last class.
    const int64_t end =
        k == kClassCount - 1 ? stored : std::clamp<int64_t>(header.classEnd[k], readSoFar, stored);
    for (; readSoFar < end; ++readSoFar) {
      char* record = reader.next();
      if (record == nullptr) return fail(kDatabaseFile);
      if (!rules.keepRecord(k, readSoFar, record)) continue;
      pending.append(record, kRecordSize);
      ++written;
    }
    const size_t before = pending.size();
    rules.appendNewRecords(k, pending);
    written += static_cast<int64_t>((pending.size() - before) / kRecordSize);
    newEnd[k] = static_cast<int32_t>(written);
    if (!writeChunks(files, work, pending, false)) return fail(kWorkFile);
  }
  if (!writeChunks(files, work, pending, true)) return fail(kWorkFile);

  DatabaseHeader final = header;
  final.classEnd = newEnd;
  if (!writeDatabaseHeader(files, work, final)) return fail(kWorkFile);
  files.flushFile(work);
  if (files.fileError != 0) return fail(kWorkFile);
  files.closeFile(work);
  work = -1;
  if (files.fileError != 0) return fail(kWorkFile);
  files.closeFile(handle);
  handle = -1;
  files.renameFile(kWorkFile, kDatabaseFile);
  if (files.fileError != 0) return fail(kDatabaseFile);
  header = final;
  return {};
}

}  // namespace korva
