/*
 * Runs an update over files held in memory and returns the bytes KORVA.DAT then holds, so that
 * tests can compare databases as strings. One function drives runUpdate through a whole
 * ManagerRun; the other opens the files itself and goes through resumePosition, foldTransferLog
 * and commitUpdate in that order, which lets a test choose the workers and the stretch length.
 * Both check success with EXPECT, so a failed run marks the test but still returns a string.
 */
#include "manager/update_command_runner.h"

#include <gtest/gtest.h>

#include "common/file_services.h"
#include "common/program_exit.h"
#include "manager/commands.h"
#include "manager/manager_run.h"
#include "manager/update_run.h"
#include "support/memory_files.h"
#include "support/test_platform.h"

namespace korva::update_test {

std::string runCommand(const std::string& database, const std::string& log, int type,
                       const std::string& today, int processors) {
  test::TestPlatform tp;
  tp.system.processors = processors;
  // Cuts `today` by position: "06-01-2030" gives the year 2030 from offset 6, month 6 from 0 and
  // day 1 from 3; the time is 03:00:00.
  tp.clock.set({std::stoi(today.substr(6)), std::stoi(today.substr(0, 2)),
                std::stoi(today.substr(3, 2)), 3, 0, 0});
  tp.files.addFile("C:\\KV\\DOWNLOAD.TXT", log);
  if (!database.empty()) tp.files.addFile("KORVA.DAT", database);
  platform::Platform platform = tp.platform();
  manager::ManagerRun m(platform);
  m.config.databaseType = static_cast<uint8_t>(type);
  m.config.managerLogPath = "C:\\KV\\DOWNLOAD.TXT";
  // With the event switch on, the update asks no questions, so no keys are typed here.
  m.switches.update = m.switches.event = true;
  EXPECT_EQ(manager::runUpdate(m).status, kExitDone);
  EXPECT_FALSE(tp.files.exists("KORVA.TMP"));
  EXPECT_FALSE(tp.files.exists("KORVA.DBM"));
  if (!database.empty()) {
    // The backup must hold the old bytes exactly; a new database has nothing to back up.
    EXPECT_TRUE(tp.files.contents("KORVA.BAK") == database);
  }
  return tp.files.contents("KORVA.DAT").value_or("");
}

namespace {

class NoProgress : public manager::UpdateProgress {
  void chunkDone(const manager::ReadProgress&) override {}
  void sortingClass(int) override {}
};

}  // namespace

std::string runFileWork(const std::string& database, const std::string& log, int type, int workers,
                        int64_t stretch, const std::string& today) {
  test::MemoryFiles disk;
  // The steps below need a KORVA.DAT to open and a header to read, so an empty `database` becomes
  // a default header; resumePosition is still told that there was none.
  disk.addFile("KORVA.DAT", database.empty() ? DatabaseHeader{}.serialize() : database);
  disk.addFile("DOWNLOAD.TXT", log);
  FileServices files(disk);
  const int logHandle = files.openFile("DOWNLOAD.TXT", platform::kRead, platform::kDenyNone);
  int dat = files.openFile("KORVA.DAT", platform::kReadWrite, platform::kCompatibility);
  DatabaseHeader header;
  EXPECT_TRUE(readDatabaseHeader(files, dat, header));
  const auto length = static_cast<int64_t>(log.size());
  const manager::LogStart start = manager::resumePosition(
      files, logHandle, length, header, !database.empty(), static_cast<DatabaseType>(type));
  const platform::DateTime now{std::stoi(today.substr(6)),
                               std::stoi(today.substr(0, 2)),
                               std::stoi(today.substr(3, 2)),
                               3,
                               0,
                               0};
  manager::UpdateEngine engine(header, {start.afterCountedLog, latestTransferDay(now)}, workers);
  NoProgress progress;
  int64_t countedEnd = -1;
  const manager::LogReading reading{files, logHandle, start.position, length, workers, stretch};
  // Must come before the commit: it folds the log into `engine` and sets countedEnd, and
  // commitUpdate takes both.
  EXPECT_EQ(manager::foldTransferLog(reading, engine, progress, countedEnd),
            manager::StretchRead::kDone);
  const FileFailure failure =
      manager::commitUpdate(files, dat, header,
                            {logHandle, "KORVA.DAT", "DOWNLOAD.TXT", "KORVA.TMP", countedEnd},
                            engine, progress)
          .failure;
  EXPECT_FALSE(failure.failed()) << failure.message();
  return disk.contents("KORVA.DAT").value_or("");
}

}  // namespace korva::update_test
