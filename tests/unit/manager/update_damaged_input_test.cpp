// What /UPDATE makes of damaged files: header offsets that lie outside the
// log, and stray CRs in the log.
#include <gtest/gtest.h>

#include "common/dates.h"
#include "common/file_services.h"
#include "common/little_endian.h"
#include "manager/update_command_runner.h"
#include "manager/update_run.h"
#include "support/memory_files.h"

namespace korva::manager {
namespace {

TEST(UpdateResume, StartsAtTheStoredOffsetOnlyWhenItLiesInTheLog) {
  const std::string line = "(D),BOB,12-01-26,10:00,A.ZIP,Z,0,1\r\n";
  const std::string log = line + line + line;
  const int32_t size = static_cast<int32_t>(log.size());
  struct {
    int32_t logOffset;
    int64_t start;
  } cases[] = {
      {static_cast<int32_t>(line.size()), static_cast<int64_t>(line.size())},
      {size, size},
      {size + 1, 0},  // the log was cut since
      {-1, 0},        // damaged headers
      {-467656672, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logOffset);
    test::MemoryFiles disk;
    disk.addFile("DOWNLOAD.TXT", log);
    FileServices files(disk);
    const int handle = files.openFile("DOWNLOAD.TXT", platform::kRead, platform::kDenyNone);
    DatabaseHeader header;
    header.lastTransferDate = static_cast<int16_t>(textToDay("12-02-2026"));
    header.logOffset = c.logOffset;
    EXPECT_EQ(resumePosition(files, handle, log.size(), header, true, DatabaseType::kDatabaseAndLog)
                  .position,
              c.start);
    EXPECT_EQ(files.filePosition(handle), c.start);
    EXPECT_EQ(files.fileError, 0);
  }
}

// A line ended by a CR without its LF, behind the last LF of a full chunk,
// is read again with the next chunk: it counts once.
TEST(UpdateDamagedLog, StrayCrAtAChunkEndCountsOnce) {
  const std::string line = "(D),BOB,12-01-26,10:00,A.ZIP,Z,0,1\r\n";
  std::string log;
  while (log.size() + line.size() < 16300) log += line;
  log += std::string(16338 - log.size(), 'x') + "\r\n";  // the chunk's last LF
  log += "(D),BOB,12-01-26,10:01,B.ZIP,Z,0,1\r" + line;
  ASSERT_LT(log.find("B.ZIP,Z,0,1\r"), 16384u - 12);  // the stray CR lies in the first chunk

  const std::string after = update_test::runCommand("", log, 3);
  int32_t countOfB = -1;
  for (size_t at = 144; at + 48 <= after.size(); at += 48)
    if (after.compare(at, 5, "B.ZIP") == 0) countOfB = readInt32(after.data() + at + 39);
  EXPECT_EQ(countOfB, 1);
}

}  // namespace
}  // namespace korva::manager
