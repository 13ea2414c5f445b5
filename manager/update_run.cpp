#include "manager/update_run.h"

#include <algorithm>

#include "common/file_services.h"
#include "manager/update_log_reader.h"

namespace korva {
namespace {

constexpr int64_t kLogBlock = 64 * kLogChunk;

}  // namespace

int64_t resumePosition(FileServices& files, int logHandle, int64_t logLength,
                       const DatabaseHeader& header, bool existed,
                       int databaseType) {
  int64_t start = 0;
  if (existed && databaseType == 3) {
    // The first line is read as a short text line, as the door's scanner
    // shows one; a line that does not parse gives day 0.
    std::string first = files.readLine(logHandle, 65);
    TransferLineParser parser;
    TransferLine line;
    int16_t firstDay = parser.parse(first, line) ? line.day : 0;
    // A damaged header's negative offset is no place to resume.
    if (firstDay < header.lastTransferDate && header.logOffset >= 0 &&
        logLength >= header.logOffset)
      start = header.logOffset;
  }
  files.seekFile(logHandle, start);
  return start;
}

bool readTransferLog(FileServices& files, int logHandle, int64_t start,
                     int64_t logLength, UpdateEngine& engine,
                     UpdateProgress& progress) {
  TransferLogReader reader(start, logLength);
  // The log is read a megabyte at a time and the reader's chunks are cut
  // from that block: which lines a chunk holds stays the reader's rule.
  std::string block;
  int64_t blockStart = start;
  while (!reader.done()) {
    const int64_t at = reader.position();
    const int64_t size = reader.nextReadSize();
    if (at < blockStart || at + size > blockStart + static_cast<int64_t>(block.size())) {
      blockStart = at;
      files.seekFile(logHandle, at);
      block.resize(static_cast<size_t>(std::min(kLogBlock, logLength - at)));
      files.readBytes(logHandle, block);
      if (files.fileError != 0) return false;
    }
    const std::string_view chunk(block.data() + (at - blockStart), static_cast<size_t>(size));
    engine.handleText(reader.accept(chunk));
    progress.chunkDone(reader.position(), engine);
  }
  return true;
}

namespace {

// Each class's stored records with the run's entries folded in, then the
// class's new names.
class UpdateRewrite : public DatabaseRewrite {
 public:
  UpdateRewrite(UpdateEngine& engine, UpdateProgress& progress)
      : engine_(engine), progress_(progress) {}
  void beginClass(int classIndex) override { progress_.sortingClass(classIndex); }
  bool keepRecord(int, int64_t, char* record) override {
    engine_.mergeStored(record);
    return true;
  }
  void appendNewRecords(int classIndex, std::string& out) override {
    engine_.appendNew(classIndex, out);
  }

 private:
  UpdateEngine& engine_;
  UpdateProgress& progress_;
};

}  // namespace

FileFailure commitUpdate(FileServices& files, int& datHandle, const std::string& datName,
                         const std::string& tmpName, const DatabaseHeader& header,
                         UpdateEngine& engine, int64_t logLength, UpdateProgress& progress) {
  DatabaseHeader result = engine.finalHeader(logLength);
  if (!engine.changesRecords()) return rewriteHeader(files, datHandle, result, datName);
  // The records are read by the grouping of the header as it was read.
  result.classEnd = header.classEnd;
  UpdateRewrite rules(engine, progress);
  return rewriteDatabase(files, datHandle, result, rules, {datName, tmpName});
}

}  // namespace korva
