// The update reads the log in blocks of many chunks and parses them in
// parallel; what it learns must be what the chunks read one by one give.
#include <gtest/gtest.h>

#include "common/file_services.h"
#include "manager/update_log_generator.h"
#include "manager/update_log_reader.h"
#include "manager/update_run.h"
#include "support/memory_files.h"

namespace korva {
namespace {

class NoProgress : public UpdateProgress {
  void chunkDone(int64_t, const UpdateEngine&) override {}
  void sortingClass(int) override {}
};

// The database an engine leaves over `db`.
std::string committed(UpdateEngine& engine, const std::string& db, const std::string& log,
                      int64_t countedEnd) {
  test::MemoryFiles disk;
  disk.addFile("KORVA.DAT", db);
  disk.addFile("DOWNLOAD.TXT", log);
  FileServices files(disk);
  int dat = files.openFile("KORVA.DAT", 2, 0);
  int logHandle = files.openFile("DOWNLOAD.TXT", 0, 4);
  NoProgress progress;
  FileFailure f = commitUpdate(files, dat, logHandle, "KORVA.DAT", "DOWNLOAD.TXT", "KORVA.TMP",
                               DatabaseHeader::parse(db.substr(0, kHeaderSize)), engine,
                               countedEnd, progress);
  EXPECT_FALSE(f.failed()) << f.message();
  return *disk.contents("KORVA.DAT");
}

TEST(UpdateLogBlocks, BlocksGiveWhatChunkByChunkReadingGives) {
  const std::string db = update_test::generateDatabase(21, 2000);
  // Several blocks, with lines on chunk borders and lines longer than a chunk.
  const std::string log = update_test::generateLog({22, 20000, 260000, 0, true, true});
  ASSERT_GT(log.size(), 12u << 20);
  const auto length = static_cast<int64_t>(log.size());
  const DatabaseHeader header = DatabaseHeader::parse(db.substr(0, kHeaderSize));

  UpdateEngine oneByOne(header, {});
  TransferLogReader reader(0, length);
  while (!reader.done()) {
    const std::string_view chunk =
        std::string_view(log).substr(static_cast<size_t>(reader.position()),
                                     static_cast<size_t>(reader.nextReadSize()));
    oneByOne.handleText(reader.accept(chunk));
  }

  test::MemoryFiles disk;
  disk.addFile("DOWNLOAD.TXT", log);
  FileServices files(disk);
  const int handle = files.openFile("DOWNLOAD.TXT", 0, 4);
  UpdateEngine inBlocks(header, {});
  NoProgress progress;
  int64_t countedEnd = 0;
  ASSERT_TRUE(readTransferLog(files, handle, 0, length, inBlocks, progress, countedEnd));
  EXPECT_EQ(countedEnd, reader.wholeLinesEnd());

  EXPECT_EQ(inBlocks.linesProcessed(), oneByOne.linesProcessed());
  EXPECT_EQ(inBlocks.names(), oneByOne.names());
  EXPECT_GT(oneByOne.names(), 10000u);
  EXPECT_TRUE(committed(inBlocks, db, log, countedEnd) ==
              committed(oneByOne, db, log, reader.wholeLinesEnd()));
}

}  // namespace
}  // namespace korva
