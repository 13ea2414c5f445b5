/*
 * Looks names up in an in-memory KORVA.DAT and checks both the answer and the number of chunk
 * reads it cost. A test first calls store, which writes the image, opens it, reads the header and
 * zeroes the counter; find then searches with that handle and header. Reads pass from FileServices
 * through the counting layer to the memory files. The expected offsets follow from the layout: a
 * 144-byte header, then 48-byte records.
 */
#include <gtest/gtest.h>

#include "common/database_fixture.h"
#include "common/file_services.h"
#include "common/transfer_database.h"
#include "support/forwarding_files.h"
#include "support/memory_files.h"

namespace korva {
namespace {

using test::databaseImage;
using test::makeRecord;

// Counts the chunk reads a lookup makes.
class CountingFiles : public test::ForwardingFiles {
 public:
  using ForwardingFiles::ForwardingFiles;
  int read(int handle, char* data, size_t size, size_t& done) override {
    // Reads of another size pass through uncounted, so the tally reflects the search alone.
    if (size == static_cast<size_t>(kDatabaseChunk)) ++chunkReads;
    return ForwardingFiles::read(handle, data, size, done);
  }
  int chunkReads = 0;
};

class DatabaseLookup : public ::testing::Test {
 protected:
  // The counter is cleared last, after the open and the header read, so a test's count starts with
  // its first find.
  void store(const std::vector<TransferRecord>& records) {
    memory.addFile("KORVA.DAT", databaseImage(records));
    handle = files.openFile("KORVA.DAT", platform::kRead, platform::kDenyNone);
    ASSERT_GE(handle, 0);
    ASSERT_TRUE(readDatabaseHeader(files, handle, header));
    counting.chunkReads = 0;
  }
  std::optional<FoundRecord> find(const std::string& name) {
    return findTransferRecord(files, handle, header, name);
  }

  // Members are built in this order, and each layer is constructed over the one above it, so the
  // order of these three must stay.
  test::MemoryFiles memory;
  CountingFiles counting{memory};
  FileServices files{counting};
  DatabaseHeader header;
  int handle = -1;
};

// The number follows the first character directly: manyOf('1', 250) runs from 10.ZIP to 1249.ZIP.
std::vector<TransferRecord> manyOf(char first, int n) {
  std::vector<TransferRecord> out;
  for (int i = 0; i < n; ++i) out.push_back(makeRecord(first + std::to_string(i) + ".ZIP"));
  return out;
}

TEST_F(DatabaseLookup, FreshDatabaseReadsOneEmptyChunk) {
  store({});
  EXPECT_EQ(memory.contents("KORVA.DAT")->size(), 144u);
  EXPECT_FALSE(find("ANY.ZIP"));
  // Even with no records the lookup asks for one chunk; getting nothing back means "absent" and
  // leaves fileError at 0.
  EXPECT_EQ(counting.chunkReads, 1);
  EXPECT_EQ(files.fileError, 0);
}

TEST_F(DatabaseLookup, FindsEachRecordAtItsOffset) {
  std::vector<TransferRecord> records = manyOf('1', 250);  // class '@'
  for (auto& r : manyOf('M', 450)) records.push_back(r);
  for (auto& r : manyOf('a', 30)) records.push_back(r);  // lower case: class '['
  // Given last but stored at position 250: its class 'E' comes after the 250 digit names and
  // before 'M', which therefore starts at 251.
  records.push_back(makeRecord("EXACTLY12.ZI", 7, "SOMEONE"));
  store(records);

  const struct {
    std::string name;
    int64_t index;  // stored position, -1 = absent
  } cases[] = {
      {"10.ZIP", 0},
      {"1249.ZIP", 249},
      {"EXACTLY12.ZI", 250},
      {"M0.ZIP", 251},
      {"M449.ZIP", 700},
      {"a29.ZIP", 730},
      {"A29.ZIP", -1},
      {"M450.ZIP", -1},
      {"EXACTLY12.ZIP", -1},  // longer than a stored name can be
      {"", -1},
  };
  for (const auto& c : cases) {
    const auto found = find(c.name);
    EXPECT_EQ(files.fileError, 0) << c.name;
    if (c.index < 0) {
      EXPECT_FALSE(found) << c.name;
      continue;
    }
    ASSERT_TRUE(found) << c.name;
    // For example M449.ZIP is 250 + 1 + 449 = position 700, so its offset is 144 + 48 * 700 =
    // 33744.
    EXPECT_EQ(found->offset, 144 + 48 * c.index) << c.name;
    EXPECT_EQ(found->record.fileName.substr(0, c.name.size()), c.name);
  }
  EXPECT_EQ(find("EXACTLY12.ZI")->record.downloadCount, 7);
}

TEST_F(DatabaseLookup, DigitNamesSearchFromTheFirstRecord) {
  std::vector<TransferRecord> records = manyOf('A', 300);
  records.push_back(makeRecord("9LIVES.ZIP"));
  store(records);
  const auto found = find("9LIVES.ZIP");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->offset, 144);
  // The class ends inside the first chunk, whose last record starts past it.
  EXPECT_FALSE(find("0MISSING.ZIP"));
  // One read for the hit and one for the miss.
  EXPECT_EQ(counting.chunkReads, 2);
}

TEST_F(DatabaseLookup, StopsAtTheFirstChunkEndingPastTheClass) {
  std::vector<TransferRecord> records = manyOf('Z', 150);
  for (auto& r : manyOf('[', 1000)) records.push_back(r);
  store(records);
  // The 150 'Z' records end well before the file does, so the miss must be settled without reading
  // on through the 1000 '[' records.
  EXPECT_FALSE(find("ZZTOP.ZIP"));
  EXPECT_EQ(counting.chunkReads, 1);

  // A '[' name has no class after it: every chunk to the end is read.
  counting.chunkReads = 0;
  EXPECT_FALSE(find("[NONE"));
  EXPECT_EQ(counting.chunkReads, 6);
}

TEST_F(DatabaseLookup, NameInsideAnotherRecordIsNotAMatch) {
  // "GAME.ZIP    " also stands in the uploader field of the first record.
  store({makeRecord("GAME1.ZIP", 1, "GAME.ZIP     X"), makeRecord("GAME.ZIP", 5)});
  // A plain byte search for the padded name would stop inside the first record. The match has to
  // begin where a record begins, here at 144 + 48 = 192.
  const auto found = find("GAME.ZIP");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->offset, 144 + 48);
  EXPECT_EQ(found->record.downloadCount, 5);
}

TEST_F(DatabaseLookup, HeaderOfAShortFileCannotBeRead) {
  // 100 bytes is less than the 144 of a header, so the read comes up short and is reported as a
  // file error.
  memory.addFile("SHORT.DAT", std::string(100, '\0'));
  const int h = files.openFile("SHORT.DAT", platform::kRead, platform::kDenyNone);
  DatabaseHeader h2;
  EXPECT_FALSE(readDatabaseHeader(files, h, h2));
  EXPECT_EQ(files.fileError, 62);
}

TEST_F(DatabaseLookup, HeaderWriteChangesOnlyTheHeader) {
  store(manyOf('B', 3));
  const std::string before = *memory.contents("KORVA.DAT");
  // The fixture's handle was opened for reading only, so it is closed and replaced by one that can
  // write.
  files.closeFile(handle);
  handle = files.openFile("KORVA.DAT", platform::kReadWrite, platform::kCompatibility);
  header.firstTransferDate = 6000;
  ASSERT_TRUE(writeDatabaseHeader(files, handle, header));
  const std::string after = *memory.contents("KORVA.DAT");
  EXPECT_EQ(after.substr(144), before.substr(144));
  EXPECT_EQ(DatabaseHeader::parse(after).firstTransferDate, 6000);
  // Together these two comparisons leave out only bytes 118 and 119, the place of
  // firstTransferDate in the header.
  EXPECT_EQ(after.substr(0, 118), before.substr(0, 118));
  EXPECT_EQ(after.substr(120, 24), before.substr(120, 24));
}

}  // namespace
}  // namespace korva
