/*
 * Checks that replacing KORVA.DAT leaves the previous file behind as KORVA.BAK, on an in-memory
 * file system. The tests call backUpDatabase directly or reach it through a rewrite's
 * beforeReplace hook, then compare both names with the image kept by the fixture. Where hard links
 * work, the backup is a second name for the same bytes; where they are refused it is a copy, which
 * can run out of disk. Leftover work files and open handles are looked for as well.
 */
#include "manager/backup.h"

#include <gtest/gtest.h>

#include "common/database_fixture.h"
#include "common/database_rewrite.h"
#include "common/file_services.h"
#include "manager/manager_fixture.h"
#include "manager/manager_run.h"
#include "manager/screen.h"
#include "support/forwarding_files.h"
#include "support/memory_files.h"

namespace korva::manager {
namespace {

// A file system without hard links, as FAT or many network shares.
class NoLinks : public test::ForwardingFiles {
 public:
  using ForwardingFiles::ForwardingFiles;
  // Refusing the link while the other calls are forwarded forces backUpDatabase onto its copying
  // path.
  int link(const std::string&, const std::string&) override { return platform::kAccessDenied; }
};

// A rewrite that drops every record: what the backup must not see.
class DropAll : public DatabaseRewrite {
 public:
  explicit DropAll(FileServices& files, bool backup) : files_(files), backup_(backup) {}
  bool keepRecord(int, int64_t, char*, size_t) override { return false; }
  // Called while the old file is still open and in place; a failure returned here stops the
  // rewrite before KORVA.DAT is replaced. A default FileFailure means there was none.
  FileFailure beforeReplace(int handle) override {
    return backup_ ? backUpDatabase(files_, handle) : FileFailure{};
  }

 private:
  FileServices& files_;
  bool backup_;
};

class Backup : public test::ManagerTest {
 protected:
  void SetUp() override {
    std::vector<TransferRecord> records;
    // 300 one-slot records of 48 bytes behind a 144-byte header make 14,544 bytes, well over the
    // 5000-byte disk used below.
    for (int i = 0; i < 300; ++i) records.push_back(test::makeRecord("G" + std::to_string(i)));
    database = test::databaseImage(records);
    // The fixed modification time tells a backup that kept the database's date from one stamped
    // when it was made.
    tp.files.addFile("KORVA.DAT", database, 760'000'000);
    tp.files.addFile("KORVA.BAK", "an older backup");
  }
  int open(FileServices& files) {
    return files.openFile("KORVA.DAT", platform::kReadWrite, platform::kCompatibility);
  }
  int links(FileServices& files, int handle) {
    int count = 0;
    EXPECT_EQ(files.files().linkCount(handle, count), 0);
    return count;
  }
  std::string database;
};

TEST_F(Backup, IsTheOldFileUnderASecondNameThatTheRewriteLeaves) {
  FileServices files(tp.files);
  int handle = open(files);
  DatabaseHeader header = DatabaseHeader::parse(database);
  DropAll rules(files, true);
  ASSERT_FALSE(rewriteDatabase(files, handle, header, rules).failed());
  EXPECT_EQ(tp.files.contents("KORVA.DAT")->size(), 144u);
  EXPECT_EQ(*tp.files.contents("KORVA.BAK"), database);
  std::time_t when = 0;
  ASSERT_EQ(tp.files.modifiedTime("KORVA.BAK", when), 0);
  EXPECT_EQ(when, 760'000'000);
  EXPECT_FALSE(tp.files.exists("KORVABAK.TMP"));
  EXPECT_EQ(tp.files.openHandleCount(), 0);
}

TEST_F(Backup, WithoutLinksIsACopyWithTheDatabasesDateAndTime) {
  NoLinks disk(tp.files);
  FileServices files(disk);
  int handle = open(files);
  ASSERT_FALSE(backUpDatabase(files, handle).failed());
  EXPECT_EQ(links(files, handle), 1);
  files.closeFile(handle);
  EXPECT_EQ(*tp.files.contents("KORVA.BAK"), database);
  std::time_t when = 0;
  ASSERT_EQ(tp.files.modifiedTime("KORVA.BAK", when), 0);
  EXPECT_EQ(when, 760'000'000);
  EXPECT_FALSE(tp.files.exists("KORVABAK.TMP"));
}

TEST_F(Backup, ACopyThatMeetsAFullDiskLeavesTheLastBackupAndTheDatabase) {
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "an earlier backup" : "no earlier backup");
    // The fixture has already made a KORVA.BAK, so the case without one must remove it first.
    tp.files.remove("KORVA.BAK");
    if (earlier) tp.files.addFile("KORVA.BAK", "an older backup");
    tp.files.setDiskCapacity(5000);
    NoLinks disk(tp.files);
    FileServices files(disk);
    int handle = open(files);
    DatabaseHeader header = DatabaseHeader::parse(database);
    DropAll rules(files, true);
    // The new database would need just 144 bytes; what does not fit is the copy of the old one, so
    // the error names KORVA.BAK.
    EXPECT_EQ(rewriteDatabase(files, handle, header, rules).message(), "Error 61 : KORVA.BAK");
    EXPECT_EQ(tp.files.contents("KORVA.BAK"),
              earlier ? std::optional<std::string>("an older backup") : std::nullopt);
    EXPECT_FALSE(tp.files.exists("KORVABAK.TMP"));
    EXPECT_FALSE(tp.files.exists("KORVA.TMP"));
    EXPECT_EQ(*tp.files.contents("KORVA.DAT"), database);
    EXPECT_EQ(tp.files.openHandleCount(), 0);
  }
}

TEST_F(Backup, ABackupThatAlreadyIsTheDatabaseLeavesNoWorkFile) {
  // A run stopped between the backup's rename and the database's.
  tp.files.remove("KORVA.BAK");
  // As POSIX rename does nothing when both names are links to one file, a work link renamed onto
  // this KORVA.BAK would stay behind as KORVABAK.TMP.
  ASSERT_EQ(tp.files.link("KORVA.DAT", "KORVA.BAK"), 0);
  tp.files.addFile("KORVABAK.TMP", "left by a stopped run");
  FileServices files(tp.files);
  int handle = open(files);
  ASSERT_FALSE(backUpDatabase(files, handle).failed());
  EXPECT_EQ(links(files, handle), 2);
  files.closeFile(handle);
  EXPECT_EQ(*tp.files.contents("KORVA.BAK"), database);
  EXPECT_FALSE(tp.files.exists("KORVABAK.TMP"));
}

TEST_F(Backup, AHeaderIsWrittenInPlaceOnlyWhenNoOtherNameSharesTheFile) {
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "KORVA.BAK is a link" : "KORVA.DAT alone");
    tp.files.addFile("KORVA.DAT", database, 760'000'000);
    tp.files.remove("KORVA.BAK");
    FileServices files(tp.files);
    int handle = open(files);
    if (linked) {
      ASSERT_FALSE(backUpDatabase(files, handle).failed());
    }
    DatabaseHeader header = DatabaseHeader::parse(database);
    header.firstTransferDate = 5000;
    ASSERT_FALSE(rewriteHeader(files, handle, header).failed());
    const std::string after = *tp.files.contents("KORVA.DAT");
    EXPECT_EQ(DatabaseHeader::parse(after).firstTransferDate, 5000);
    EXPECT_EQ(after.substr(144), database.substr(144));
    // With a link, writing the header in place would change the backup's bytes too, so the
    // database needs a new file and KORVA.BAK must still equal the old image.
    EXPECT_EQ(tp.files.contents("KORVA.BAK"),
              linked ? std::optional<std::string>(database) : std::nullopt);
    EXPECT_FALSE(tp.files.exists("KORVA.TMP"));
    EXPECT_EQ(tp.files.openHandleCount(), 0);
  }
}

TEST_F(Backup, TheScreenSaysSoUnlessTheBackupIsOff) {
  showBackup(manager, 12);
  refreshScreen(manager);
  EXPECT_EQ(screenText(12, 5, 44), "Making a backup copy of database (KORVA.BAK)");
  manager.run.backupOff = true;
  // A different row keeps the message already shown in row 12 out of the check for blanks.
  showBackup(manager, 10);
  refreshScreen(manager);
  EXPECT_EQ(screenText(10, 5, 6), "      ");
}

}  // namespace
}  // namespace korva::manager
