#include "manager/update_run.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

#include "common/file_services.h"
#include "common/log_fingerprint.h"
#include "common/transfer_line.h"
#include "manager/update_log_reader.h"

namespace korva {
namespace {

constexpr int64_t kLogBlock = 256 * kLogChunk;
constexpr size_t kMaxParsers = 8;

}  // namespace

LogStart resumePosition(FileServices& files, int logHandle, int64_t logLength,
                        const DatabaseHeader& header, bool existed, int databaseType) {
  LogStart start;
  const CountedLog counted =
      existed ? checkCountedLog(files, logHandle, logLength, header) : CountedLog::kChanged;
  if (counted == CountedLog::kSame) {
    start = {header.logOffset, true};
  } else if (counted == CountedLog::kUnknown && databaseType == 3) {
    files.seekFile(logHandle, 0);
    // The first line is read as a short text line, as the door's scanner
    // shows one; a line that does not parse gives day 0.
    std::string first = files.readLine(logHandle, 65);
    first = first.substr(0, first.find('\n'));  // an LF-only log's
    TransferLineParser parser;
    TransferLine line;
    int16_t firstDay = parser.parse(first, line) ? line.day : 0;
    // A damaged header's negative offset is no place to resume.
    if (firstDay < header.lastTransferDate && header.logOffset >= 0 &&
        logLength >= header.logOffset)
      start.position = header.logOffset;
  }
  files.seekFile(logHandle, start.position);
  return start;
}

namespace {

// One chunk of a block: its text and where reading goes on after it.
struct BlockChunk {
  std::string_view text;
  int64_t nextPosition;
};

// Parses the chunks side by side, a run of neighbouring chunks per thread.
void parseChunks(const UpdateEngine& engine, const std::vector<BlockChunk>& chunks,
                 std::vector<UpdateEngine::ParsedText>& parsed) {
  const size_t n = chunks.size();
  const size_t workers = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kMaxParsers);
  const size_t threads = std::min(workers, n);
  auto parseRun = [&](size_t from, size_t to) {
    TransferLineParser parser = engine.lineParser();
    for (size_t i = from; i < to; ++i) UpdateEngine::parseText(chunks[i].text, parser, parsed[i]);
  };
  if (threads <= 1) return parseRun(0, n);
  std::vector<std::thread> pool;
  for (size_t t = 1; t < threads; ++t) {
    const size_t from = n * t / threads, to = n * (t + 1) / threads;
    try {
      pool.emplace_back(parseRun, from, to);
    } catch (const std::system_error&) {
      parseRun(from, to);  // no thread to be had (a process limit): parsed here
    }
  }
  parseRun(0, n / threads);
  for (std::thread& thread : pool) thread.join();
}

}  // namespace

bool readTransferLog(FileServices& files, int logHandle, int64_t start,
                     int64_t logLength, UpdateEngine& engine,
                     UpdateProgress& progress, int64_t& countedEnd) {
  TransferLogReader reader(start, logLength);
  // The log is read several megabytes at a time and the reader's chunks are
  // cut from that block: which lines a chunk holds stays the reader's rule.
  // The lines are parsed in parallel and handled in log order.
  std::string block;
  std::vector<BlockChunk> chunks;
  std::vector<UpdateEngine::ParsedText> parsed;
  while (!reader.done()) {
    const int64_t blockStart = reader.position();
    files.seekFile(logHandle, blockStart);
    block.resize(static_cast<size_t>(std::min(kLogBlock, logLength - blockStart)));
    files.readBytes(logHandle, block);
    if (files.fileError != 0) return false;
    const int64_t blockEnd = blockStart + static_cast<int64_t>(block.size());
    chunks.clear();
    while (!reader.done() && reader.position() + reader.nextReadSize() <= blockEnd) {
      const std::string_view chunk(block.data() + (reader.position() - blockStart),
                                   static_cast<size_t>(reader.nextReadSize()));
      const std::string_view text = reader.accept(chunk);
      chunks.push_back({text, reader.position()});
    }
    if (parsed.size() < chunks.size()) parsed.resize(chunks.size());
    parseChunks(engine, chunks, parsed);
    for (size_t i = 0; i < chunks.size(); ++i) {
      engine.handleParsed(parsed[i]);
      progress.chunkDone(chunks[i].nextPosition, engine);
    }
  }
  countedEnd = reader.wholeLinesEnd();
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

FileFailure commitUpdate(FileServices& files, int& datHandle, int logHandle,
                         const std::string& datName, const std::string& logName,
                         const std::string& tmpName, const DatabaseHeader& header,
                         UpdateEngine& engine, int64_t countedEnd, UpdateProgress& progress) {
  DatabaseHeader result = engine.finalHeader(countedEnd);
  if (!stampCountedLog(files, logHandle, result)) {
    FileFailure failure{files.fileError, logName};
    files.closeFile(datHandle);
    datHandle = -1;
    return failure;
  }
  if (!engine.changesRecords()) return rewriteHeader(files, datHandle, result, datName);
  // The records are read by the grouping of the header as it was read.
  result.classEnd = header.classEnd;
  UpdateRewrite rules(engine, progress);
  return rewriteDatabase(files, datHandle, result, rules, {datName, tmpName});
}

}  // namespace korva
