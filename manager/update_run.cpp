#include "manager/update_run.h"

#include <algorithm>

#include "common/file_services.h"
#include "manager/update_log_reader.h"

namespace korva {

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
  std::string chunk;
  while (!reader.done()) {
    files.seekFile(logHandle, reader.position());
    chunk.resize(static_cast<size_t>(reader.nextReadSize()));
    files.readBytes(logHandle, chunk);
    if (files.fileError != 0) return false;
    engine.handleText(reader.accept(chunk));
    progress.chunkDone(reader.position(), engine);
  }
  return true;
}

namespace {

// Copies class by class each class's stored records, with the run's entries
// folded in, and then its new names.
FileFailure writeRecords(FileServices& files, int datHandle, const std::string& datName,
                         DatabaseReplacement& out, const DatabaseHeader& header,
                         UpdateEngine& engine, std::array<int32_t, kClassCount>& classEnd,
                         UpdateProgress& progress) {
  int64_t length = files.fileLength(datHandle);
  if (files.fileError != 0) return {files.fileError, datName};
  auto records = static_cast<int32_t>(std::max<int64_t>(0, (length - kHeaderSize) / kRecordSize));
  int32_t written = 0;
  std::string chunk;
  for (int k = 0; k < kClassCount; ++k) {
    progress.sortingClass(k);
    int32_t from = std::clamp(k == 0 ? 0 : header.classEnd[k - 1], 0, records);
    int32_t to = std::clamp(header.classEnd[k], from, records);
    files.seekFile(datHandle, kHeaderSize + int64_t{kRecordSize} * from);
    for (int32_t r = from; r < to;) {
      int32_t n = std::min(to - r, kDatabaseChunk / kRecordSize);
      chunk.resize(static_cast<size_t>(n) * kRecordSize);
      files.readBytes(datHandle, chunk);
      if (files.fileError != 0) return {files.fileError, datName};
      for (int32_t i = 0; i < n; ++i) engine.mergeStored(chunk.data() + i * kRecordSize);
      if (FileFailure f = out.write(chunk); f.failed()) return f;
      r += n;
      written += n;
    }
    chunk.clear();
    engine.appendNew(k, chunk);
    if (FileFailure f = out.write(chunk); f.failed()) return f;
    written += static_cast<int32_t>(chunk.size() / kRecordSize);
    classEnd[k] = written;
  }
  return {};
}

}  // namespace

FileFailure commitUpdate(FileServices& files, int& datHandle, const std::string& datName,
                         const std::string& tmpName, const DatabaseHeader& header,
                         UpdateEngine& engine, int64_t logLength, UpdateProgress& progress) {
  DatabaseHeader result = engine.finalHeader(logLength);
  if (!engine.changesRecords()) {
    files.seekFile(datHandle, 0);
    files.writeBytes(datHandle, result.serialize());
    if (files.fileError == 0) files.flushFile(datHandle);
    FileFailure f{files.fileError, datName};
    files.closeFile(datHandle);
    datHandle = -1;
    return f.failed() ? f : FileFailure{};
  }
  DatabaseReplacement out(files, datName, tmpName);
  if (FileFailure f = out.begin(result); f.failed()) return f;
  if (FileFailure f = writeRecords(files, datHandle, datName, out, header, engine,
                                   result.classEnd, progress);
      f.failed())
    return f;
  return out.finish(result, datHandle);
}

}  // namespace korva
