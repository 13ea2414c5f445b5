#include "manager/update_command_runner.h"

#include <gtest/gtest.h>

#include "common/file_services.h"
#include "manager/update_run.h"
#include "support/memory_files.h"

namespace korva::update_test {
namespace {

class NoProgress : public UpdateProgress {
  void chunkDone(int64_t, const UpdateEngine&) override {}
  void mergingStored(int32_t, int32_t) override {}
  void sortingClass(int) override {}
};

}  // namespace

std::string runCommand(const std::string& database, const std::string& log, int type) {
  test::MemoryFiles disk;
  disk.addFile("C:\\KV\\DOWNLOAD.TXT", log);
  bool existed = !database.empty();
  DatabaseHeader fresh;
  disk.addFile("C:\\KV\\KORVA.DAT", existed ? database : fresh.serialize());
  FileServices files(disk);
  int logHandle = files.openFile("C:\\KV\\DOWNLOAD.TXT", 0, 4);
  int dat = files.openFile("C:\\KV\\KORVA.DAT", 2, 0);
  std::string bytes(kHeaderSize, '\0');
  files.readBytes(dat, bytes);
  DatabaseHeader header = DatabaseHeader::parse(bytes);
  auto length = static_cast<int64_t>(log.size());
  int64_t start = resumePosition(files, logHandle, length, header, existed, type);
  UpdateEngine engine(header);
  NoProgress progress;
  EXPECT_TRUE(readTransferLog(files, logHandle, start, length, engine, progress));
  FileFailure failure = commitUpdate(files, dat, "C:\\KV\\KORVA.DAT", "C:\\KV\\KORVA.TMP",
                                       header, engine, length, progress);
  EXPECT_EQ(failure.code, 0) << failure.file;
  EXPECT_FALSE(disk.exists("C:\\KV\\KORVA.TMP"));
  return disk.contents("C:\\KV\\KORVA.DAT").value_or("");
}

}  // namespace korva::update_test
