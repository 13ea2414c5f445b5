// An update that cannot write its new database leaves the old one.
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

// The new database is written to a work file first, so running out of room there must cost nothing
// but that file.
TEST(UpdateDiskFull, LeavesTheOldDatabaseAndNoWorkFile) {
  const std::string db = update_test::generateDatabase(11, 3000);
  const std::string log = update_test::generateLog({12, 2000, 5000});
  // Room for part of the new database only, then for all but its last bytes.
  for (int64_t room : {int64_t{5000}, static_cast<int64_t>(db.size()) + 9000}) {
    SCOPED_TRACE(room);
    test::MemoryFiles disk;
    disk.addFile("C:\\KV\\DOWNLOAD.TXT", log);
    disk.addFile("C:\\KV\\KORVA.DAT", db);
    // Set after both files are added: 5000 bytes is far less than the 3000 stored records take,
    // and the limit is meant for the commit's writes alone.
    disk.setDiskCapacity(room);
    FileServices files(disk);
    int logHandle = files.openFile("C:\\KV\\DOWNLOAD.TXT", platform::kRead, platform::kDenyNone);
    int dat = files.openFile("C:\\KV\\KORVA.DAT", platform::kReadWrite, platform::kCompatibility);
    DatabaseHeader header = DatabaseHeader::parse(db.substr(0, kHeaderSize));
    UpdateEngine engine(header, {}, 2);
    NoProgress progress;
    auto length = static_cast<int64_t>(log.size());
    int64_t countedEnd = 0;
    // An ASSERT, since a commit after an incomplete read would prove nothing about a full disk;
    // countedEnd from here goes into the commit.
    ASSERT_EQ(foldTransferLog({files, logHandle, 0, length, 2}, engine, progress, countedEnd),
              StretchRead::kDone);
    FileFailure f = commitUpdate(files, dat, header,
                                 {logHandle, "C:\\KV\\KORVA.DAT", "C:\\KV\\DOWNLOAD.TXT",
                                  "C:\\KV\\KORVA.TMP", countedEnd},
                                 engine, progress)
                        .failure;
    // The error names the work file, which shows that the write to it failed and not one to the
    // database.
    EXPECT_EQ(f.message(), "Error 61 : C:\\KV\\KORVA.TMP");
    EXPECT_TRUE(disk.contents("C:\\KV\\KORVA.DAT") == db);
    EXPECT_FALSE(disk.exists("C:\\KV\\KORVA.TMP"));
  }
}

}  // namespace
}  // namespace korva::manager
