/*
 * Checks counting, listing, copying and free space through FileServices laid over in-memory files.
 * The copy cases follow one another on the same memory, so files, handles and the disk capacity
 * set by one step carry over to the next.
 */
#include "manager/manager_files.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/memory_files.h"

namespace korva::manager {
namespace {

class ManagerFiles : public ::testing::Test {
 protected:
  test::MemoryFiles memory;
  // Must stay declared after memory: members are initialised in declaration order, and this one is
  // built from it.
  FileServices files{memory};
};

TEST_F(ManagerFiles, CountsAndListsPlainFilesUnderDosNames) {
  memory.addFile("C:\\FILES\\game.zip", "x");
  memory.addFile("C:\\FILES\\README", "x");
  memory.addFile("C:\\FILES\\a-very-long-name.zip", "x");  // whole, as a record keeps it
  // Lies under the listed path but is no plain file, so the count below stays at 3.
  memory.addDirectory("C:\\FILES\\SUBDIR");
  memory.addFile("C:\\OTHER\\B.ZIP", "x");

  EXPECT_EQ(countFiles(files, "C:\\FILES\\*.*"), 3);
  std::vector<std::string> table = {"KEEP.ME     "};
  // The 1 is the first slot to fill: entry 0 is kept and the table grows to four entries. Names
  // come back in upper case and padded to 12 characters, while a longer one is neither cut nor
  // padded.
  EXPECT_EQ(listFileNames(files, "C:\\FILES\\*.*", table, 1), 3);
  // Sorted from the second entry on, so the test does not depend on the order of the listing and
  // KEEP.ME stays in front.
  std::sort(table.begin() + 1, table.end());
  EXPECT_EQ(table, (std::vector<std::string>{"KEEP.ME     ", "A-VERY-LONG-NAME.ZIP", "GAME.ZIP    ",
                                             "README      "}));

  EXPECT_EQ(countFiles(files, "C:\\EMPTY\\*.*"), 0);
  EXPECT_EQ(countFiles(files, "C:\\OTHER\\*.ZIP"), 1);
}

TEST_F(ManagerFiles, CopyReportsTheSideThatFailed) {
  memory.addFile("SRC", std::string(10000, 's'), 123456);
  CopyResult ok = copyFile(files, "SRC", "DST", "DST.TMP", 4096);
  EXPECT_EQ(ok.failed, CopySide::kNone);
  EXPECT_EQ(*memory.contents("DST"), std::string(10000, 's'));
  EXPECT_FALSE(memory.exists("DST.TMP"));
  std::time_t when = 0;
  memory.modifiedTime("DST", when);
  // The copy carries the source's modification time, not the time of copying.
  EXPECT_EQ(when, 123456);

  const CopyResult missing = copyFile(files, "NONE", "DST2", "DST2.TMP", 4096);
  EXPECT_EQ(missing.failed, CopySide::kSource);
  EXPECT_EQ(missing.error, 53);
  EXPECT_FALSE(memory.exists("DST2"));

  const CopyResult noDir = copyFile(files, "SRC", "C:\\NODIR\\DST", "C:\\NODIR\\DST.TMP", 4096);
  EXPECT_EQ(noDir.failed, CopySide::kTarget);
  EXPECT_NE(noDir.error, 0);
  // Covers the good copy and both failures before it: each must have closed whatever it opened.
  EXPECT_EQ(memory.openHandleCount(), 0);

  // A copy the disk cannot hold leaves the old target whole.
  memory.setDiskCapacity(5000);
  // The source is 10,000 bytes and the disk holds 5,000, so the target side fails with error 61
  // and the work file must be gone afterwards.
  const CopyResult full = copyFile(files, "SRC", "OLD", "OLD.TMP", 4096);
  EXPECT_EQ(full.failed, CopySide::kTarget);
  EXPECT_EQ(full.error, 61);
  EXPECT_FALSE(memory.exists("OLD.TMP"));
  EXPECT_EQ(memory.openHandleCount(), 0);
}

TEST_F(ManagerFiles, FreeDiskSpace) {
  memory.setDiskCapacity(123'456'789);
  EXPECT_EQ(freeDiskSpace(files, ""), 123'456'789);
}

}  // namespace
}  // namespace korva::manager
