// The manager's /UPDATE over a transfer log and a KORVA.DAT of any content:
// the chunked walk, the line parser, and the rewrite of the database. The
// input is the database type, the database, then the log.
#include <cstdint>
#include <string>

#include "common/file_services.h"
#include "common/little_endian.h"
#include "common/transfer_database.h"
#include "fuzz_input.h"
#include "common/transfer_line.h"
#include "manager/update_log_reader.h"
#include "manager/update_run.h"
#include "support/memory_files.h"

namespace {

constexpr const char* kDat = "C:\\KORVA\\KORVA.DAT";
constexpr const char* kTmp = "C:\\KORVA\\KORVA.TMP";
constexpr const char* kLog = "C:\\PCB\\DOWNLOAD.TXT";

struct NoProgress : korva::UpdateProgress {
  void chunkDone(int64_t, const korva::UpdateEngine&) override {}
  void sortingClass(int) override {}
};

// No line of the log is handled twice (each CR ends one line at most), and
// lines come in log order. The
// log is repeated past a few chunks, so that chunk ends fall anywhere.
void walkLines(const std::string& piece) {
  std::string log = piece;
  while (!piece.empty() && log.size() < 3 * korva::kLogChunk) log += piece;
  korva::TransferLogReader reader(0, static_cast<int64_t>(log.size()));
  korva::TransferLineParser parser;
  int64_t lastEnd = -1;
  while (!reader.done()) {
    const int64_t at = reader.position();
    const std::string_view chunk =
        std::string_view(log).substr(static_cast<size_t>(at), reader.nextReadSize());
    const std::string_view text = reader.accept(chunk);
    if (reader.position() <= at) __builtin_trap();  // every chunk moves on
    korva::forEachLogLine(text, [&](std::string_view line) {
      const int64_t end = at + (line.data() + line.size() - chunk.data());
      if (end <= lastEnd) __builtin_trap();
      lastEnd = end;
      korva::TransferLine parsed;
      if (parser.parse(line, parsed) && parsed.day < 1) __builtin_trap();
    });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korva::fuzz::FuzzInput in(data, size);
  const int databaseType = 2 + in.byte() % 2;
  const std::string database = in.part();
  const std::string log = in.rest();
  walkLines(log);

  korva::test::MemoryFiles disk;
  disk.addFile(kDat, database);
  disk.addFile(kLog, log);
  korva::FileServices files(disk);
  int dat = files.openFile(kDat, 2, 0);
  const int logHandle = files.openFile(kLog, 0, 4);
  korva::DatabaseHeader header;
  const bool existed = korva::readDatabaseHeader(files, dat, header);
  if (!existed) header = korva::DatabaseHeader();
  const int64_t length = static_cast<int64_t>(log.size());
  const korva::LogStart start =
      korva::resumePosition(files, logHandle, length, header, existed, databaseType);
  if (start.position < 0 || start.position > length) __builtin_trap();
  korva::UpdateEngine engine(header, {start.afterCountedLog, 20000});
  NoProgress progress;
  int64_t countedEnd = -1;
  if (!korva::readTransferLog(files, logHandle, start.position, length, engine, progress,
                              countedEnd))
    __builtin_trap();
  if (countedEnd < start.position || countedEnd > length) __builtin_trap();
  const korva::FileFailure failure = korva::commitUpdate(files, dat, logHandle, kDat, kLog, kTmp,
                                                         header, engine, countedEnd, progress);
  files.closeFile(logHandle);
  if (failure.failed() || disk.exists(kTmp)) __builtin_trap();

  // A rewritten database is whole records, its classes in order.
  if (engine.changesRecords()) {
    const std::string out = *disk.contents(kDat);
    if (out.size() < korva::kHeaderSize || (out.size() - korva::kHeaderSize) % korva::kRecordSize)
      __builtin_trap();
    const int32_t records = static_cast<int32_t>((out.size() - korva::kHeaderSize) / korva::kRecordSize);
    const korva::DatabaseHeader written = korva::DatabaseHeader::parse(out);
    int32_t previous = 0;
    for (int32_t end : written.classEnd) {
      if (end < previous) __builtin_trap();
      previous = end;
    }
    if (previous != records) __builtin_trap();
  }
  return 0;
}
