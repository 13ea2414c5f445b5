// The manager's /UPDATE over a transfer log and a KORVA.DAT of any content:
// the line reading, the walk chunk by chunk, the reading in stretches by
// several workers, and the rewrite of the database. The input is a choice
// byte (bit 0 the database type, bits 1-3 the workers, bits 4-6 the length
// of a stretch), the database, then the log.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "common/file_services.h"
#include "common/transfer_database.h"
#include "common/transfer_line.h"
#include "common/transfer_line_avx2.h"
#include "fuzz_input.h"
#include "manager/update_log_reader.h"
#include "manager/update_read.h"
#include "manager/update_run.h"
#include "support/memory_files.h"

namespace {

constexpr const char* kDat = "C:\\KORVA\\KORVA.DAT";
constexpr const char* kTmp = "C:\\KORVA\\KORVA.TMP";
constexpr const char* kLog = "C:\\PCB\\DOWNLOAD.TXT";

struct NoProgress : korva::manager::UpdateProgress {
  void chunkDone(const korva::manager::ReadProgress&) override {}
  void sortingClass(int) override {}
};

// What the fold takes of each line of `text`, by either line loop.
using Taken = std::tuple<const char*, size_t, korva::LineVerdict, int, int, std::string_view>;
void take(std::vector<Taken>& out, korva::LineVerdict v, const korva::TransferLine& line,
          std::string_view text) {
  if (v == korva::LineVerdict::kTransfer)
    out.emplace_back(text.data(), text.size(), v, line.day, line.seconds, line.fileName);
  else
    out.emplace_back(text.data(), text.size(), v, 0, 0, std::string_view());
}
#if KORVA_AVX2_LINES
KORVA_AVX2 size_t avx2Lines(std::string_view text, std::vector<Taken>& out) {
  korva::TransferLineParser parser;
  return parser.readCountedLines(
      text, [&](korva::LineVerdict v, const korva::TransferLine& line, std::string_view lineText) {
        take(out, v, line, lineText);
      });
}
#endif

// Lines come in order and each is handed once, inside its text; a line
// read as a transfer has a day. The log is repeated past a few chunks, so
// that chunk ends fall anywhere.
void walkLines(const std::string& piece) {
  std::string log = piece;
  while (!piece.empty() && log.size() < 3 * korva::manager::kLogChunk) log += piece;
  korva::manager::TransferLogReader reader(0, static_cast<int64_t>(log.size()));
  korva::TransferLineParser parser;
  log.append(korva::kLineMaskPadding, '\0');
  const char* lastEnd = nullptr;
  while (!reader.done()) {
    const int64_t at = reader.position();
    const std::string_view chunk(log.data() + at, static_cast<size_t>(reader.nextReadSize()));
    const std::string_view text = reader.accept(chunk);
    if (reader.position() <= at) __builtin_trap();  // every chunk moves on
    std::vector<Taken> taken;
    const size_t next =
        parser.readLines(text, [&](korva::LineVerdict verdict, const korva::TransferLine& line,
                                   std::string_view lineText) {
          take(taken, verdict, line, lineText);
          const char* end = lineText.data() + lineText.size();
          if (end <= lastEnd || lineText.data() < text.data() || end >= text.data() + text.size())
            __builtin_trap();
          lastEnd = end;
          if (verdict == korva::LineVerdict::kTransfer && line.day < 1) __builtin_trap();
        });
    if (next > text.size()) __builtin_trap();
#if KORVA_AVX2_LINES
    // The loop for processors with AVX2 reads the same lines alike.
    std::vector<Taken> fast;
    if (hasAvx2Lines() && (avx2Lines(text, fast) != next || fast != taken)) __builtin_trap();
#endif
  }
}

struct Run {
  std::string database;
  int64_t countedEnd;
};

// The database an update leaves, read chunk by chunk (workers 0) or in
// stretches.
Run update(const std::string& database, const std::string& log, int databaseType, int workers,
           int64_t stretch) {
  korva::test::MemoryFiles disk;
  disk.addFile(kDat, database);
  disk.addFile(kLog, log);
  korva::FileServices files(disk);
  int dat = files.openFile(kDat, korva::platform::kReadWrite, korva::platform::kCompatibility);
  const int logHandle = files.openFile(kLog, korva::platform::kRead, korva::platform::kDenyNone);
  korva::DatabaseHeader header;
  const bool existed = korva::readDatabaseHeader(files, dat, header);
  if (!existed) header = korva::DatabaseHeader();
  const int64_t length = static_cast<int64_t>(log.size());
  const korva::manager::LogStart start = korva::manager::resumePosition(
      files, logHandle, length, header, existed, static_cast<korva::DatabaseType>(databaseType));
  if (start.position < 0 || start.position > length) __builtin_trap();
  korva::manager::UpdateEngine engine(header, {start.afterCountedLog, 20000},
                                      workers < 1 ? 1 : workers);
  NoProgress progress;
  int64_t countedEnd = -1;
  const korva::manager::LogReading reading{files,  logHandle, start.position,
                                           length, workers,   stretch};
  const korva::manager::StretchRead read =
      workers == 0 ? korva::manager::foldChunkByChunk(reading, engine, progress, countedEnd)
                   : korva::manager::foldTransferLog(reading, engine, progress, countedEnd);
  if (read != korva::manager::StretchRead::kDone) __builtin_trap();
  if (countedEnd < start.position || countedEnd > length) __builtin_trap();
  const korva::FileFailure failure =
      korva::manager::commitUpdate(files, dat, header, {logHandle, kDat, kLog, kTmp, countedEnd},
                                   engine, progress)
          .failure;
  files.closeFile(logHandle);
  if (failure.failed() || disk.exists(kTmp)) __builtin_trap();

  // A rewritten database is whole records, its classes in order.
  const std::string out = *disk.contents(kDat);
  if (engine.changesRecords()) {
    if (out.size() < korva::kHeaderSize || (out.size() - korva::kHeaderSize) % korva::kRecordSize)
      __builtin_trap();
    const int32_t records =
        static_cast<int32_t>((out.size() - korva::kHeaderSize) / korva::kRecordSize);
    const korva::DatabaseHeader written = korva::DatabaseHeader::parse(out);
    int32_t previous = 0;
    for (int32_t end : written.classEnd) {
      if (end < previous) __builtin_trap();
      previous = end;
    }
    if (previous != records) __builtin_trap();
  }
  return {out, countedEnd};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korva::fuzz::FuzzInput in(data, size);
  const uint8_t choice = in.byte();
  const int databaseType = 2 + (choice & 1);
  const int workers = 1 + ((choice >> 1) & 7);
  const int64_t stretch = int64_t{64} << ((choice >> 4) & 7);
  const std::string database = in.part();
  const std::string log = in.rest();
  walkLines(log);

  // Read in stretches, the log must leave what the walk chunk by chunk
  // leaves.
  const Run walked = update(database, log, databaseType, 0, 0);
  const Run stretched = update(database, log, databaseType, workers, stretch);
  if (walked.database != stretched.database || walked.countedEnd != stretched.countedEnd)
    __builtin_trap();
  return 0;
}
