// The update's rewrite tests the stored records' grouping as it reads them:
// a record outside its class's range vetoes the new database wherever it
// lies, and a sound database comes out as it does untested.
#include <gtest/gtest.h>

#include "common/file_services.h"
#include "manager/update_log_generator.h"
#include "manager/update_run.h"
#include "support/memory_files.h"

namespace korva::manager {
namespace {

class NoProgress : public UpdateProgress {
  void chunkDone(const ReadProgress&) override {}
  void sortingClass(int) override {}
};

struct Outcome {
  FileFailure failure;
  bool damaged = false;
  std::string database;
  bool workFileLeft = false;
};

// One update of `db` by `log`, tested (with `damaged`) or not.
Outcome update(const std::string& db, const std::string& log, bool tested) {
  test::MemoryFiles disk;
  disk.addFile("C:\\KV\\DOWNLOAD.TXT", log);
  disk.addFile("C:\\KV\\KORVA.DAT", db);
  FileServices files(disk);
  int logHandle = files.openFile("C:\\KV\\DOWNLOAD.TXT", platform::kRead, platform::kDenyNone);
  int dat = files.openFile("C:\\KV\\KORVA.DAT", platform::kReadWrite, platform::kCompatibility);
  const DatabaseHeader header = DatabaseHeader::parse(db.substr(0, kHeaderSize));
  UpdateEngine engine(header, {}, 2);
  NoProgress progress;
  int64_t countedEnd = 0;
  EXPECT_EQ(foldTransferLog({files, logHandle, 0, static_cast<int64_t>(log.size()), 2}, engine,
                            progress, countedEnd),
            StretchRead::kDone);
  Outcome out;
  const UpdateCommit commit{logHandle,
                            "C:\\KV\\KORVA.DAT",
                            "C:\\KV\\DOWNLOAD.TXT",
                            "C:\\KV\\KORVA.TMP",
                            countedEnd,
                            false,
                            tested};
  const CommitResult result = commitUpdate(files, dat, header, commit, engine, progress);
  out.failure = result.failure;
  out.damaged = result.damaged;
  out.database = disk.contents("C:\\KV\\KORVA.DAT").value_or("");
  out.workFileLeft = disk.exists("C:\\KV\\KORVA.TMP");
  return out;
}

// The first record of the class of `letter` by the header's classEnd.
int64_t firstOfClass(const std::string& db, char letter) {
  const DatabaseHeader header = DatabaseHeader::parse(db.substr(0, kHeaderSize));
  return header.classEnd[static_cast<size_t>(letter - 'A')];
}

TEST(UpdateGrouping, AMisplacedRecordVetoesTheNewDatabaseWhereverItLies) {
  // 30000 records: the rewrite reads them in two blocks.
  const std::string db = update_test::generateDatabase(21, 30000);
  const std::string log = update_test::generateLog({22, 500, 2000});
  for (char letter : {'A', 'M', 'Y'}) {
    SCOPED_TRACE(letter);
    std::string damaged = db;
    // A record of the letter's class renamed into class 'Z': outside its range.
    const int64_t at = firstOfClass(db, letter);
    ASSERT_EQ(damaged[static_cast<size_t>(kHeaderSize + at * kRecordSize)], letter);
    damaged[static_cast<size_t>(kHeaderSize + at * kRecordSize)] = 'Z';
    const Outcome out = update(damaged, log, true);
    EXPECT_TRUE(out.damaged);
    EXPECT_FALSE(out.failure.failed());
    EXPECT_TRUE(out.database == damaged);
    EXPECT_FALSE(out.workFileLeft);
  }
}

TEST(UpdateGrouping, ASoundDatabaseComesOutAsUntested) {
  const std::string db = update_test::generateDatabase(23, 30000);
  const std::string log = update_test::generateLog({24, 1000, 5000});
  const Outcome tested = update(db, log, true);
  const Outcome untested = update(db, log, false);
  EXPECT_FALSE(tested.damaged);
  EXPECT_FALSE(tested.failure.failed());
  EXPECT_TRUE(tested.database != db);
  EXPECT_TRUE(tested.database == untested.database);
}

}  // namespace
}  // namespace korva::manager
