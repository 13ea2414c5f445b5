/*
 * Runs makeBackup against an in-memory disk and checks what is left on it, on the screen and among
 * the open handles. SetUp lays down a KORVA.DAT of 300 records and keeps its image, so that a test
 * can compare the copy, or the untouched original, byte for byte. Each test then changes one
 * condition before the call, such as the switch, the disk space or a program holding the file.
 */
#include "manager/backup.h"

#include <gtest/gtest.h>

#include "common/database_fixture.h"
#include "manager/manager.h"
#include "manager/manager_fixture.h"
#include "manager/screen.h"

namespace korva::manager {
namespace {

class Backup : public test::ManagerTest {
 protected:
  void SetUp() override {
    std::vector<TransferRecord> records;
    // A record holds at least 12 bytes of name and 25 of uploader, so 300 of them exceed 11,000
    // bytes and cannot fit the 5000-byte disk of the full-disk test.
    for (int i = 0; i < 300; ++i) records.push_back(test::makeRecord("G" + std::to_string(i)));
    database = test::databaseImage(records);
    tp.files.addFile("KORVA.DAT", database, 760'000'000);
  }
  std::string database;
};

TEST_F(Backup, CopiesTheDatabaseWithItsDateAndTime) {
  tp.files.addFile("KORVA.BAK", "an older backup");
  makeBackup(manager, 12);
  EXPECT_EQ(*tp.files.contents("KORVA.BAK"), database);
  std::time_t when = 0;
  ASSERT_EQ(tp.files.modifiedTime("KORVA.BAK", when), 0);
  // The copy must carry the fixed time given to KORVA.DAT in SetUp, not the time of copying.
  EXPECT_EQ(when, 760'000'000);
  refreshScreen(manager);
  EXPECT_EQ(screenText(12, 5, 44), "Making a backup copy of database (KORVA.BAK)");
  EXPECT_EQ(tp.files.openHandleCount(), 0);
}

TEST_F(Backup, SwitchedOffLeavesAnOldBackupAlone) {
  tp.files.addFile("KORVA.BAK", "an older backup");
  manager.run.backupOff = true;
  makeBackup(manager, 10);
  EXPECT_EQ(*tp.files.contents("KORVA.BAK"), "an older backup");
  refreshScreen(manager);
  EXPECT_EQ(screenText(10, 5, 6), "      ");
}

TEST_F(Backup, AFullDiskEndsWithTheLastBackupWhole) {
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "an earlier backup" : "no earlier backup");
    // The disk outlives a pass of the loop, so each pass first clears what the one before may have
    // left.
    tp.files.remove("KORVA.BAK");
    if (earlier) tp.files.addFile("KORVA.BAK", "an older backup");
    tp.files.setDiskCapacity(5000);
    EXPECT_EQ(exitStatus([&] { makeBackup(manager, 12); }), kExitFailed);
    // The message names the backup the user knows, although the bytes go through KORVABAK.TMP,
    // which must be gone as well.
    EXPECT_EQ(lastMessage(), "Error 61 : KORVA.BAK");
    if (earlier) {
      EXPECT_EQ(tp.files.contents("KORVA.BAK"), "an older backup");
    } else {
      EXPECT_FALSE(tp.files.exists("KORVA.BAK"));
    }
    EXPECT_FALSE(tp.files.exists("KORVABAK.TMP"));
    EXPECT_EQ(*tp.files.contents("KORVA.DAT"), database);
    EXPECT_EQ(tp.files.openHandleCount(), 0);
  }
}

TEST_F(Backup, AnUnreadableDatabaseEnds) {
  tp.files.remove("KORVA.DAT");
  EXPECT_TRUE(endsProgram([&] { makeBackup(manager, 12); }));
  EXPECT_EQ(lastMessage(), "Error 53 : KORVA.DAT");
}

TEST_F(Backup, WaitsForAProgramThatHoldsTheDatabaseThenCopies) {
  int holder = -1;
  // Readers that deny nothing do not stop the copy; one that denies readers does.
  ASSERT_EQ(tp.files.open("KORVA.DAT", platform::kRead, platform::kDenyAll, holder), 0);
  // The holder closes 15 seconds into the test clock, while makeBackup is still waiting. Without
  // this event the copy could never get the file.
  tp.waiter.at(15'000, [&] { tp.files.close(holder); });
  makeBackup(manager, 12);
  EXPECT_EQ(*tp.files.contents("KORVA.BAK"), database);
  EXPECT_EQ(tp.files.openHandleCount(), 0);
}

}  // namespace
}  // namespace korva::manager
