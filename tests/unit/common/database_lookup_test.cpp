#include <gtest/gtest.h>

#include "common/database_fixture.h"
#include "common/file_name_case.h"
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
  for (auto& r : manyOf('a', 30)) records.push_back(r);    // lower case: class 'A'
  records.push_back(makeRecord("EXACTLY12.ZI", 7, "SOMEONE"));
  for (auto& r : manyOf('M', 450)) records.push_back(r);
  store(records);

  const struct {
    std::string name;
    int64_t index;  // stored position, -1 = absent
  } cases[] = {
      {"10.ZIP", 0},
      {"1249.ZIP", 249},
      {"a0.ZIP", 250},
      {"A29.zip", 279},  // the case of its letters does not matter
      {"exactly12.zi", 280},
      {"M0.ZIP", 281},
      {"m449.zip", 730},
      {"M450.ZIP", -1},
      {"EXACTLY12.ZIP", -1},  // no long record in a file of formatVersion 210
      {"A29.ZIP ", -1},       // a blank is a byte of the name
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
    EXPECT_EQ(found->offset, 144 + 48 * c.index) << c.name;
    EXPECT_TRUE(sameFileName(found->record.fileName, c.name)) << found->record.fileName;
  }
  EXPECT_EQ(find("EXACTLY12.ZI")->record.downloadCount, 7);
  EXPECT_EQ(find("A29.ZIP")->record.fileName, "a29.ZIP");  // as stored
}

// Long records in a file of formatVersion 220: each found by its whole name
// in any case, one straddling the end of a 200-slot chunk read on into the
// next, names alike in their first 12 bytes apart, and nothing found by the
// name an older kvdbm would have cut to 12.
TEST_F(DatabaseLookup, LongNamesAreFoundWholeAcrossChunks) {
  const std::string twin1 = "My Long Document Name.pdf", twin2 = "My Long Document Name 2.pdf";
  const std::string longest = "M" + std::string(253, 'x') + "Z";  // 255 bytes: 7 slots
  std::vector<TransferRecord> records = manyOf('1', 100);
  // Class 'M' starts at slot 100, where the lookup's first chunk starts:
  // 197 short records, then a record of two slots, then one of two slots
  // across the chunk's end.
  for (auto& r : manyOf('M', 197)) records.push_back(r);
  records.push_back(makeRecord("m-thirteen-b.zip", 3));
  records.push_back(makeRecord(twin1, 11));
  records.push_back(makeRecord(twin2, 22));
  records.push_back(makeRecord(longest, 255));
  records.push_back(makeRecord("MY LONG DOCU", 12));
  store(records);
  EXPECT_EQ(header.formatVersion, 220);

  const struct {
    std::string name;
    int64_t slot;
    int32_t count;
  } cases[] = {
      {"M-THIRTEEN-B.ZIP", 297, 3},
      {"my long document name.PDF", 299, 11},
      {twin2, 301, 22},
      {longest, 303, 255},
      {"MY LONG DOCU", 310, 12},
      {"My Long Document Name", -1, 0},
      {"My Long Document Name.pdf.zip", -1, 0},
      {longest + "Z", -1, 0},  // past 255 bytes: no record can hold it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    counting.chunkReads = 0;
    const auto found = find(c.name);
    EXPECT_EQ(files.fileError, 0);
    if (c.slot < 0) {
      EXPECT_FALSE(found);
      continue;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(found->offset, 144 + 48 * c.slot);
    EXPECT_EQ(found->record.downloadCount, c.count);
    EXPECT_TRUE(sameFileName(found->record.fileName, c.name));
  }
  // The record across the chunk's end is read whole in two chunk reads.
  counting.chunkReads = 0;
  EXPECT_EQ(find("MY LONG DOCUMENT NAME.PDF")->record.fileName, twin1);
  EXPECT_EQ(counting.chunkReads, 2);
  // The stub a reader without slot markers sees is no name to find.
  std::string stub = *memory.contents("KORVA.DAT");
  EXPECT_FALSE(find(stub.substr(144 + 48 * 299, 3)));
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
