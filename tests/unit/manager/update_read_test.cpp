// The log read in stretches by several workers must leave what the walk
// chunk by chunk leaves, for any number of workers and partitions; logs
// whose lines only that walk reads right are handed back to it.
#include "manager/update_read.h"

#include <gtest/gtest.h>

#include <atomic>

#include "common/file_services.h"
#include "manager/update_log_generator.h"
#include "manager/update_run.h"
#include "platform/stop_signals.h"
#include "support/memory_files.h"

namespace korva::manager {
namespace {

class NoProgress : public UpdateProgress {
  void chunkDone(const ReadProgress&) override {}
  void sortingClass(int) override {}
};

// The database an update of `db` from `log` leaves, and the status of the
// read in stretches with `workers` workers (kDone for the chunk walk).
struct Result {
  std::string database;
  StretchRead read;
};
Result update(const std::string& db, const std::string& log, int workers, bool stretches,
              bool everyLine = false) {
  test::MemoryFiles disk;
  disk.addFile("KORVA.DAT", db);
  disk.addFile("DOWNLOAD.TXT", log);
  FileServices files(disk);
  const int logHandle = files.openFile("DOWNLOAD.TXT", platform::kRead, platform::kDenyNone);
  const DatabaseHeader header = DatabaseHeader::parse(db.substr(0, kHeaderSize));
  UpdateEngine engine(header, {everyLine, 20000}, std::max(workers, 1));
  NoProgress progress;
  const auto length = static_cast<int64_t>(log.size());
  int64_t countedEnd = -1;
  StretchRead read = StretchRead::kDone;
  const LogReading reading{files, logHandle, 0, length, workers};
  if (stretches) {
    read = foldInStretches(reading, engine, progress, countedEnd);
  } else {
    EXPECT_EQ(foldChunkByChunk(reading, engine, progress, countedEnd), StretchRead::kDone);
  }
  if (read != StretchRead::kDone) return {"", read};
  int dat = files.openFile("KORVA.DAT", platform::kReadWrite, platform::kCompatibility);
  FileFailure f = commitUpdate(files, dat, header,
                               {logHandle, "KORVA.DAT", "DOWNLOAD.TXT", "KORVA.TMP", countedEnd},
                               engine, progress)
                      .failure;
  EXPECT_FALSE(f.failed()) << f.message();
  return {*disk.contents("KORVA.DAT"), read};
}

TEST(UpdateRead, StretchesGiveWhatTheChunkWalkGives) {
  const std::string db = update_test::generateDatabase(21, 2000);
  // Several stretches, lines on chunk borders, a line still being written.
  update_test::LogShape shape{22, 20000, 100000};
  shape.partialLast = true;
  const std::string log = update_test::generateLog(shape);
  ASSERT_GT(log.size(), 4u << 20);
  const std::string walked = update(db, log, 1, false).database;
  EXPECT_GT((walked.size() - 144) / 48, 15000u);
  for (int workers : {1, 2, 3, 5, 8}) {
    SCOPED_TRACE(workers);
    const Result r = update(db, log, workers, true);
    EXPECT_EQ(r.read, StretchRead::kDone);
    EXPECT_TRUE(r.database == walked);
  }
  // A new database, every line counted from the first.
  const std::string empty = DatabaseHeader{}.serialize();
  EXPECT_TRUE(update(empty, log, 3, true, true).database ==
              update(empty, log, 1, false, true).database);
}

TEST(UpdateRead, LogsOnlyTheChunkWalkReadsRightAreHandedBack) {
  const std::string db = update_test::generateDatabase(31, 500);
  update_test::LogShape shape{32, 3000, 60000};
  const std::string clean = update_test::generateLog(shape);
  shape.overlong = true;
  const std::string overlong = update_test::generateLog(shape);
  std::string strayCr = clean;
  strayCr.insert(strayCr.find("\r\n", strayCr.size() / 2) + 1, "\r");
  for (const std::string* log : {&overlong, static_cast<const std::string*>(&strayCr)}) {
    EXPECT_EQ(update(db, *log, 4, true).read, StretchRead::kNeedsChunks);
  }
  EXPECT_EQ(update(db, clean, 4, true).read, StretchRead::kDone);
}

// A log of many stretches, and a reading of it by four workers.
struct StretchedLog {
  std::string log = update_test::generateLog({41, 500, 8000});
  test::MemoryFiles disk;
  FileServices files{disk};
  int handle;
  UpdateEngine engine{DatabaseHeader{}, {false, 20000}, 4};
  StretchedLog() {
    disk.addFile("DOWNLOAD.TXT", log);
    handle = files.openFile("DOWNLOAD.TXT", platform::kRead, platform::kDenyNone);
  }
  LogReading reading(const platform::StopSignals* stops = nullptr) {
    return {files, handle, 0, static_cast<int64_t>(log.size()), 4, 1000, stops};
  }
};

// The screen ends the run (a stop signal seen there) while workers read:
// the end reaches the caller once every worker is done, not a terminated
// process; the screen is shown the progress at least at the end.
TEST(UpdateRead, AnEndOnTheScreenWaitsForTheWorkers) {
  struct Stop {};
  class StopsAtOnce : public UpdateProgress {
    void chunkDone(const ReadProgress&) override { throw Stop{}; }
    void sortingClass(int) override {}
  } progress;
  StretchedLog s;
  int64_t countedEnd = 0;
  EXPECT_THROW(foldInStretches(s.reading(), s.engine, progress, countedEnd), Stop);
}

// A stop signal that comes while the workers read ends the reading after
// the round in hand, in stretches and chunk by chunk; the last progress
// shown is where it ended.
TEST(UpdateRead, AStopSignalEndsTheReading) {
  class StopsAfter : public platform::StopSignals {
   public:
    explicit StopsAfter(int looks) : looks_(looks) {}
    int pending() const override { return --looks_ < 0 ? 15 : 0; }

   private:
    mutable std::atomic<int> looks_;
  };
  class Shown : public UpdateProgress {
   public:
    void chunkDone(const ReadProgress& p) override { last = p.readPosition; }
    void sortingClass(int) override {}
    int64_t last = -1;
  };
  for (bool stretches : {true, false}) {
    SCOPED_TRACE(stretches);
    StretchedLog s;
    StopsAfter stops(stretches ? 3 : 0);  // the chunk walk reads this log in one block
    Shown progress;
    int64_t countedEnd = 0;
    const LogReading reading = s.reading(&stops);
    const StretchRead read = stretches ? foldInStretches(reading, s.engine, progress, countedEnd)
                                       : foldChunkByChunk(reading, s.engine, progress, countedEnd);
    EXPECT_EQ(read, StretchRead::kStopped);
    EXPECT_LT(progress.last, static_cast<int64_t>(s.log.size()));
  }
}

}  // namespace
}  // namespace korva::manager
