// The log read in stretches by several workers must leave what the walk
// chunk by chunk leaves, for any number of workers and partitions; logs
// whose lines only that walk reads right are handed back to it.
#include "manager/update_read.h"

#include <gtest/gtest.h>

#include "common/file_services.h"
#include "manager/update_log_generator.h"
#include "manager/update_run.h"
#include "support/memory_files.h"

namespace korva::manager {
namespace {

class NoProgress : public UpdateProgress {
  void chunkDone(int64_t, const UpdateEngine&) override {}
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
  if (stretches) {
    read = foldInStretches(files, logHandle, 0, length, engine, progress, workers, countedEnd);
  } else {
    EXPECT_TRUE(foldChunkByChunk(files, logHandle, 0, length, engine, progress, countedEnd));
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

// The screen fails (an exception of the progress) while workers read: the
// failure reaches the caller once every worker is done, not a terminated
// process.
TEST(UpdateRead, AnEndOnTheScreenWaitsForTheWorkers) {
  struct Stop {};
  class StopsAtTheThird : public UpdateProgress {
    int calls_ = 0;
    void chunkDone(int64_t, const UpdateEngine&) override {
      if (++calls_ == 3) throw Stop{};
    }
    void sortingClass(int) override {}
  } progress;
  const std::string log = update_test::generateLog({41, 500, 8000});
  test::MemoryFiles disk;
  disk.addFile("DOWNLOAD.TXT", log);
  FileServices files(disk);
  const int handle = files.openFile("DOWNLOAD.TXT", platform::kRead, platform::kDenyNone);
  UpdateEngine engine(DatabaseHeader{}, {false, 20000}, 4);
  int64_t countedEnd = 0;
  EXPECT_THROW(foldInStretches(files, handle, 0, static_cast<int64_t>(log.size()), engine, progress,
                               4, countedEnd, 1000),
               Stop);
}

// A run that is to stop (a stop signal seen by the progress) ends either
// read after the step in hand (the round the workers are on, the block)
// instead of reading on to the end.
TEST(UpdateRead, AStopEndsTheReadAfterTheStepInHand) {
  class StopsAtTheThird : public UpdateProgress {
   public:
    int calls = 0;

   private:
    void chunkDone(int64_t, const UpdateEngine&) override { ++calls; }
    void sortingClass(int) override {}
    bool stopped() override { return calls >= 3; }
  };
  const std::string log = update_test::generateLog({41, 20000, 250000});
  ASSERT_GT(log.size(), 4 * 256 * 12288u);  // more than three blocks of the chunk walk
  for (const bool stretches : {true, false}) {
    SCOPED_TRACE(stretches ? "in stretches" : "chunk by chunk");
    test::MemoryFiles disk;
    disk.addFile("DOWNLOAD.TXT", log);
    FileServices files(disk);
    const int handle = files.openFile("DOWNLOAD.TXT", platform::kRead, platform::kDenyNone);
    UpdateEngine engine(DatabaseHeader{}, {true, 20000}, 4);
    StopsAtTheThird progress;
    int64_t countedEnd = 0;
    const auto length = static_cast<int64_t>(log.size());
    if (stretches) {
      foldInStretches(files, handle, 0, length, engine, progress, 4, countedEnd, 1000);
    } else {
      EXPECT_TRUE(foldChunkByChunk(files, handle, 0, length, engine, progress, countedEnd));
    }
    // The workers are on the next round when the third is shown; of some
    // three thousand rounds or blocks, no more are read.
    EXPECT_EQ(progress.calls, stretches ? 4 : 3);
  }
}

}  // namespace
}  // namespace korva::manager
