/*
 * Finds where in the transfer log a run picks up, folds the log from there into the engine, and
 * writes the engine's entries back to the database. The engine is the state shared by reading and
 * writing, so the log must be folded before the commit. The commit rewrites the header alone when
 * no record changes; otherwise UpdateRewrite merges the entries into the stored records block by
 * block.
 */
#include "manager/update_run.h"

#include <algorithm>
#include <optional>

#include "common/database_check.h"
#include "common/file_services.h"
#include "common/log_fingerprint.h"
#include "common/transfer_line.h"
#include "manager/backup.h"
#include "manager/update_read.h"
#include "platform/stop_signals.h"

namespace korva::manager {

LogStart resumePosition(FileServices& files, int logHandle, int64_t logLength,
                        const DatabaseHeader& header, bool existed, DatabaseType databaseType) {
  LogStart start;
  // Without an existing database the header is not consulted: kChanged skips both branches below
  // and leaves `start` at its defaults.
  const CountedLog counted =
      existed ? checkCountedLog(files, logHandle, logLength, header) : CountedLog::kChanged;
  if (counted == CountedLog::kSame) {
    start = {header.logOffset, true};
  } else if (counted == CountedLog::kUnknown && databaseType == DatabaseType::kDatabaseAndLog) {
    files.seekFile(logHandle, 0);
    // The first line is read as a short text line, as the door's scanner
    // shows one; a line that does not parse gives day 0.
    std::string first = files.readLine(logHandle, 65);
    first = first.substr(0, first.find('\n'));  // an LF-only log's
    TransferLineParser parser;
    TransferLine line;
    // The comparison is strict: with lastTransferDate 500, a first line of day 499 resumes at the
    // offset and one of day 500 does not. Day 0, from a line that does not parse, also resumes
    // when the header's date is positive. An offset equal to logLength is accepted, one past it is
    // not.
    int16_t firstDay = parser.parse(first, line) ? line.day : 0;
    // A damaged header's negative offset is no place to resume.
    if (firstDay < header.lastTransferDate && header.logOffset >= 0 &&
        logLength >= header.logOffset)
      start.position = header.logOffset;
  }
  // Reading the first line moved the handle, so it is placed again whichever branch ran.
  files.seekFile(logHandle, start.position);
  return start;
}

StretchRead foldTransferLog(const LogReading& reading, UpdateEngine& engine,
                            UpdateProgress& progress, int64_t& countedEnd) {
  const StretchRead read = foldInStretches(reading, engine, progress, countedEnd);
  if (read != StretchRead::kNeedsChunks) return read;
  // The entries of the abandoned read must go first, or the second walk from the same start would
  // count their lines twice.
  engine.restart();
  return foldChunkByChunk(reading, engine, progress, countedEnd);
}

namespace {

// Each class's stored records with the run's entries folded in, then the
// class's new names. With a grouping check, each block of stored records is
// tested as it comes; a fault vetoes the new database.
class UpdateRewrite : public DatabaseRewrite {
 public:
  UpdateRewrite(FileServices& files, UpdateEngine& engine, UpdateProgress& progress,
                std::optional<GroupingCheck> grouping, bool backup,
                const platform::StopSignals* stops)
      : files_(files),
        engine_(engine),
        progress_(progress),
        grouping_(std::move(grouping)),
        backup_(backup),
        stops_(stops) {}
  void beginClass(int classIndex) override { progress_.sortingClass(classIndex); }
  bool goOn() override {
    // Once a signal is seen the answer stays no, even if pending() later returns 0.
    stopped_ = stopped_ || (stops_ != nullptr && stops_->pending() != 0);
    return !stopped_;
  }
  void recordsAhead(const char* slots, size_t count, bool slotMarkers) override {
    // After the first fault no further block is tested, but tested_ still advances and merging
    // goes on; the veto comes in approve.
    if (grouping_ && !faulty_)
      faulty_ = grouping_->check({slots, count * kRecordSize}, tested_).has_value();
    tested_ += static_cast<int64_t>(count);
    engine_.recordsAhead(slots, count, slotMarkers);
  }
  // With the next candidate at index 7 of the block, a slot at index 3 and a limit of 10 give 4:
  // records 3 to 6 need no merge.
  size_t keptAsTheyAre(const char* slot, size_t limit) override {
    return engine_.storedUntouched(slot, limit);
  }
  bool keepRecord(int, int64_t, char* slots, size_t slotCount) override {
    engine_.mergeStored(slots, slotCount);
    return true;
  }
  void appendNewRecords(int classIndex, std::string& out) override {
    engine_.appendNew(classIndex, out);
  }
  bool approve(int64_t, int64_t) override { return !faulty_; }
  FileFailure beforeReplace(int databaseHandle) override {
    return backup_ ? backUpDatabase(files_, databaseHandle) : FileFailure{};
  }
  bool faulty() const { return faulty_; }
  bool stopped() const { return stopped_; }

 private:
  FileServices& files_;
  UpdateEngine& engine_;
  UpdateProgress& progress_;
  std::optional<GroupingCheck> grouping_;
  int64_t tested_ = 0;  // records tested or passed over
  bool faulty_ = false;
  bool backup_;
  const platform::StopSignals* stops_;
  bool stopped_ = false;
};

}  // namespace

CommitResult commitUpdate(FileServices& files, int& datHandle, const DatabaseHeader& header,
                          const UpdateCommit& commit, UpdateEngine& engine,
                          UpdateProgress& progress) {
  DatabaseHeader result = engine.finalHeader(commit.countedEnd);
  if (!stampCountedLog(files, commit.logHandle, result)) {
    // The error is copied before the close, so the result reports the stamp's failure whatever the
    // close does.
    FileFailure failure{files.fileError, commit.logName};
    files.closeFile(datHandle);
    datHandle = -1;
    return {failure};
  }
  const DatabaseFiles names{commit.databaseName, commit.workName};
  if (!engine.changesRecords()) {
    // This path never reaches beforeReplace, so the backup is made here, ahead of the header's
    // rewrite.
    if (commit.backup) {
      if (FileFailure failure = backUpDatabase(files, datHandle); failure.failed()) {
        files.closeFile(datHandle);
        datHandle = -1;
        return {failure};
      }
    }
    return {rewriteHeader(files, datHandle, result, names)};
  }
  // Builds the filter and the lists of new names that recordsAhead and appendNewRecords rely on
  // during the rewrite.
  engine.prepareWriteOut();
  // The records are read by the grouping of the header as it was read.
  result.classEnd = header.classEnd;
  std::optional<GroupingCheck> grouping;
  if (commit.testGrouping) {
    const int64_t length = files.fileLength(datHandle);
    // The division drops a partial record at the end: a header and two and a half records give 2.
    // A file shorter than its header gives 0.
    grouping.emplace(header, std::max<int64_t>(0, (length - kHeaderSize) / kRecordSize));
  }
  UpdateRewrite rules(files, engine, progress, std::move(grouping), commit.backup, commit.stops);
  FileFailure failure = rewriteDatabase(files, datHandle, result, rules, names);
  return {failure, rules.faulty(), rules.stopped()};
}

}  // namespace korva::manager
