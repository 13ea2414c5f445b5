#include "common/database_rewrite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>

#include "common/database_fixture.h"
#include "common/file_services.h"
#include "common/record_blocks.h"
#include "common/record_slots.h"
#include "support/forwarding_files.h"
#include "support/memory_files.h"

namespace korva {
namespace {

using test::databaseImage;
using test::makeRecord;
using test::storedNames;
using Names = std::vector<std::string>;

// A rule that drops the named records, bumps the count of others, and adds
// new records to their classes.
class TestRewrite : public DatabaseRewrite {
 public:
  void recordsAhead(const char* slots, size_t count, bool markers) override {
    forEachRecord(std::string_view(slots, count * kRecordSize), markers,
                  [&](const char* record, size_t n, size_t) {
                    announced.push_back(TransferRecord::parse(record, n, markers).fileName);
                    announcedNames.insert(announced.back());
                  });
  }
  bool keepRecord(int classIndex, int64_t recordIndex, char* record, size_t n) override {
    seen.push_back(classIndex * 10000 + static_cast<int>(recordIndex));
    TransferRecord r = TransferRecord::parse(record, n, n > 1);
    // Every record is announced before it is offered (those moved into
    // their class: in a block of their class '[').
    EXPECT_TRUE(announcedNames.count(r.fileName)) << r.fileName;
    for (const auto& d : drop) {
      if (d == r.fileName) return false;
    }
    r.downloadCount += 100;
    if (reuploaded.count(r.fileName)) {  // uploaded again in the run: figures anew
      r.uploaderName = "AGAIN";
      r.uploadDate = 6000;
      r.downloadCount = 1;
    }
    const std::string bytes = r.serialize();
    EXPECT_EQ(bytes.size(), n * kRecordSize);
    if (bytes.size() == n * kRecordSize) std::copy(bytes.begin(), bytes.end(), record);
    return true;
  }
  void appendNewRecords(int classIndex, std::string& out) override {
    for (const auto& name : added[classIndex]) out += makeRecord(name).serialize();
  }
  bool approve(int64_t stored, int64_t written) override {
    approved = {stored, written};
    return approves;
  }

  Names drop;
  std::set<std::string> reuploaded;
  bool approves = true;
  std::pair<int64_t, int64_t> approved{-1, -1};
  std::map<int, Names> added;
  std::vector<int> seen;
  Names announced;
  std::set<std::string> announcedNames;
};

// Records what the rewrite asks of the files, and fails the calls it is told to.
class WatchedFiles : public test::ForwardingFiles {
 public:
  using ForwardingFiles::ForwardingFiles;
  int remove(const std::string& path) override {
    removed.push_back(path);
    return ForwardingFiles::remove(path);
  }
  int rename(const std::string& from, const std::string& to) override {
    // A refused rename returns before anything is forwarded, so both names stay as they were.
    if (failRename) return platform::kAccessDenied;
    handlesAtRename = openHandles();
    return ForwardingFiles::rename(from, to);
  }
  // Replaced by a test that wants the number of open handles at the moment of the rename;
  // otherwise -1 is noted.
  std::function<int()> openHandles = [] { return -1; };
  int handlesAtRename = -1;
  int read(int handle, char* data, size_t size, size_t& done) override {
    // Lets failReadsAfter reads through and fails every later one: with 1, the first succeeds and
    // the second fails. While the limit is negative, reads is not advanced.
    if (failReadsAfter >= 0 && reads++ >= failReadsAfter) {
      done = 0;
      return platform::kDeviceIoError;
    }
    return ForwardingFiles::read(handle, data, size, done);
  }
  Names removed;
  bool failRename = false;
  int failReadsAfter = -1;
  int reads = 0;
};

class DatabaseRewriteTest : public ::testing::Test {
 protected:
  void store(const std::vector<TransferRecord>& records) {
    DatabaseHeader h;
    h.formatVersion = 200;
    h.firstTransferDate = 5115;
    h.lastTransferDate = 5200;
    h.logOffset = 4242;
    h.lastTransferTime = 3600;
    // Kept so that the failure tests can compare the whole file with it afterwards.
    original = databaseImage(records, h);
    memory.addFile("KORVA.DAT", original);
  }
  // Plays the caller's part: open for writing, read the header, set its final values, then hand
  // over handle and header. The rewrite takes the handle by reference and leaves it at -1.
  FileFailure rewrite(TestRewrite& rules) {
    handle = files.openFile("KORVA.DAT", platform::kReadWrite, platform::kCompatibility);
    EXPECT_GE(handle, 0);
    readDatabaseHeader(files, handle, header);
    header.lastTransferDate = 5300;  // the caller's final values
    header.logOffset = 9999;
    return rewriteDatabase(files, handle, header, rules);
  }
  std::string database() { return *memory.contents("KORVA.DAT"); }

  test::MemoryFiles memory;
  WatchedFiles watched{memory};
  FileServices files{watched};
  std::string original;
  DatabaseHeader header;
  int handle = -1;
};

TEST_F(DatabaseRewriteTest, KeepsClassOrderAndAppendsNewRecordsPerClass) {
  store({makeRecord("B2.ZIP"), makeRecord("1A.ZIP"), makeRecord("B1.ZIP"), makeRecord("~x.zip")});
  TestRewrite rules;
  rules.added[2] = {"B0.ZIP"};
  rules.added[3] = {"C1.ZIP", "C0.ZIP"};
  rules.added[27] = {"_a.zip"};
  rules.drop = {"1A.ZIP"};

  watched.openHandles = [&] { return memory.openHandleCount(); };
  const FileFailure result = rewrite(rules);
  ASSERT_EQ(result.code, 0) << result.file;
  EXPECT_EQ(handle, -1);
  // The old database was still open when the new one took its name, so no
  // one could open the old one in between.
  EXPECT_EQ(watched.handlesAtRename, 2);
  EXPECT_EQ(memory.openHandleCount(), 0);
  EXPECT_EQ(rules.approved, (std::pair<int64_t, int64_t>{4, 7}));
  const std::string db = database();
  EXPECT_EQ(storedNames(db),
            (Names{"B2.ZIP", "B1.ZIP", "B0.ZIP", "C1.ZIP", "C0.ZIP", "~x.zip", "_a.zip"}));
  EXPECT_EQ(db.size(), 144u + 48 * 7);
  const DatabaseHeader h = DatabaseHeader::parse(db);
  const std::array<int32_t, 28> ends = {0, 0, 3, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,
                                        5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 7};
  EXPECT_EQ(h.classEnd, ends);
  EXPECT_EQ(header.classEnd, ends);
  EXPECT_EQ(h.formatVersion, 200);
  EXPECT_EQ(h.firstTransferDate, 5115);
  EXPECT_EQ(h.lastTransferDate, 5300);
  EXPECT_EQ(h.logOffset, 9999);
  EXPECT_EQ(h.lastTransferTime, 3600);
  // Kept records carry the rule's changes; new ones are as given.
  EXPECT_EQ(TransferRecord::parse(db.data() + 144, 1, false).downloadCount, 101);
  EXPECT_EQ(TransferRecord::parse(db.data() + 144 + 2 * 48, 1, false).downloadCount, 1);
  EXPECT_FALSE(memory.exists("KORVA.TMP"));
  EXPECT_EQ(watched.removed, Names{});  // replaced by the rename, never deleted
}

TEST_F(DatabaseRewriteTest, DroppingEverythingLeavesAHeaderWithTheOldDates) {
  store({makeRecord("A.ZIP"), makeRecord("Q.ZIP")});
  TestRewrite rules;
  rules.drop = {"A.ZIP", "Q.ZIP"};
  ASSERT_EQ(rewrite(rules).code, 0);
  const std::string db = database();
  ASSERT_EQ(db.size(), 144u);
  const DatabaseHeader h = DatabaseHeader::parse(db);
  // With no records left, each class ends at 0, while the dates come from the header the caller
  // passed in.
  EXPECT_EQ(h.classEnd, (std::array<int32_t, 28>{}));
  EXPECT_EQ(h.firstTransferDate, 5115);
}

TEST_F(DatabaseRewriteTest, ReadsStoredRecordsInChunksAcrossClasses) {
  std::vector<TransferRecord> records;
  for (int i = 0; i < 450; ++i) records.push_back(makeRecord("D" + std::to_string(i)));
  for (int i = 0; i < 10; ++i) records.push_back(makeRecord("E" + std::to_string(i)));
  store(records);
  TestRewrite rules;
  ASSERT_EQ(rewrite(rules).code, 0);
  ASSERT_EQ(rules.seen.size(), 460u);
  // The record index runs on across classes: the last 'D' record is 449 and the first 'E' record
  // is 450, not 0.
  EXPECT_EQ(rules.seen[449], 4 * 10000 + 449);
  EXPECT_EQ(rules.seen[450], 5 * 10000 + 450);
  EXPECT_EQ(storedNames(database()), storedNames(original));
}

// Long records are read whole wherever the blocks end, and the new file is
// of formatVersion 220 while it holds one, 210 again once none is left.
TEST_F(DatabaseRewriteTest, LongRecordsAcrossBlocksAndTheVersion) {
  std::vector<TransferRecord> records;
  for (int i = 0; i < 30000; ++i)
    records.push_back(makeRecord(i % 3 == 0 ? "B" + std::to_string(i)
                                            : "A" + std::to_string(i) + " a long name of two slots",
                                 i));
  store(records);
  ASSERT_EQ(DatabaseHeader::parse(original).formatVersion, 220);
  ASSERT_GT(original.size(), 144u + 48 * (kRecordBlock + 1));
  ASSERT_EQ(original[144 + 48 * kRecordBlock + 1], kContinuationSlot);  // a record across
  TestRewrite keepAll;
  keepAll.added[1] = {"A new long name beside the others"};
  ASSERT_EQ(rewrite(keepAll).code, 0);
  std::string db = database();
  EXPECT_EQ(DatabaseHeader::parse(db).formatVersion, 220);
  std::vector<std::string> expected = storedNames(original);
  expected.insert(expected.begin() + 20000, "A new long name beside the others");
  EXPECT_EQ(storedNames(db), expected);
  EXPECT_EQ(keepAll.announced.size(), 30000u);
  const bool markers = true;
  EXPECT_EQ(TransferRecord::parse(db.data() + 144, 2, markers).downloadCount, 101);

  TestRewrite dropLong;
  for (int i = 0; i < 30000; ++i)
    if (i % 3 != 0) dropLong.drop.push_back("A" + std::to_string(i) + " a long name of two slots");
  dropLong.drop.push_back("A new long name beside the others");
  ASSERT_EQ(rewrite(dropLong).code, 0);
  db = database();
  EXPECT_EQ(DatabaseHeader::parse(db).formatVersion, 210);
  EXPECT_EQ(db.size(), 144u + 48 * 10000);
}

// An older kvdbm filed names that begin with a lower-case letter under '['
// and knew no case: the rewrite moves them into their letter's class, one
// record for each name, and drops what would read as slot markers.
TEST_F(DatabaseRewriteTest, AnOlderKvdbmsLowerCaseNamesMoveIntoTheirClasses) {
  auto rec = [](const std::string& name, const std::string& uploader, int16_t up, int32_t count,
                int16_t last) {
    TransferRecord r = makeRecord(name, count, uploader);
    r.uploadDate = up;
    r.lastDownloadDate = last;
    return r.serialize();
  };
  DatabaseHeader h;
  const std::vector<std::pair<int, std::string>> stored = {
      {1, rec("ABC.ZIP", "OLD", 100, 1, 110)},
      {7, rec("GAME.ZIP", "UP1", 200, 3, 300)},
      {26, rec("ZED.ZIP", "", 0, 1, 120)},
      {27, rec("game.zip", "UP2", 250, 4, 280)},
      {27, rec("zeta.zip", "", 0, 5, 130)},
      {27, rec("gAME.ZIP", "", 0, 2, 290)},
      {27, std::string("a\x01"
                       "b.zip      ",
                       12) +
               rec("X", "", 0, 1, 1).substr(12)},
      {27, rec("_under.zip", "", 0, 6, 140)},
  };
  std::string body;
  for (int k = 0, i = 0; k < kClassCount; ++k) {
    for (; i < static_cast<int>(stored.size()) && stored[i].first == k; ++i)
      body += stored[i].second;
    h.classEnd[k] = static_cast<int32_t>(body.size() / kRecordSize);
  }
  original = h.serialize() + body;
  memory.addFile("KORVA.DAT", original);
  TestRewrite rules;
  ASSERT_EQ(rewrite(rules).code, 0);
  const std::string db = database();
  EXPECT_EQ(storedNames(db), (Names{"ABC.ZIP", "GAME.ZIP", "ZED.ZIP", "zeta.zip", "_under.zip"}));
  // game.zip and gAME.ZIP merged first, then into GAME.ZIP: counts added,
  // the later upload and the later download kept; then the rule's 100.
  const TransferRecord game = TransferRecord::parse(db.data() + 144 + 48, 1, false);
  EXPECT_EQ(game.uploaderName.substr(0, 3), "UP2");
  EXPECT_EQ(game.uploadDate, 250);
  EXPECT_EQ(game.downloadCount, 109);
  EXPECT_EQ(game.lastDownloadDate, 300);
  EXPECT_EQ(TransferRecord::parse(db.data() + 144 + 3 * 48, 1, false).downloadCount, 105);
  EXPECT_EQ(rules.approved, (std::pair<int64_t, int64_t>{5, 5}));
  const std::array<int32_t, 28> ends = {0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2,
                                        2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 4, 5};
  EXPECT_EQ(DatabaseHeader::parse(db).classEnd, ends);
  EXPECT_EQ(DatabaseHeader::parse(db).formatVersion, 210);
}

// An older kvdbm's file, byte for byte: it compared names byte for byte and
// kept one name in two cases apart within a class. The rewrite makes each
// such name one record at the first one's place and in its case: counts
// added, the later upload and the later last download kept. A moved record
// of class '[' joins the first as well. Names no kvdbm stored apart (one
// begins with a small letter, the other with its capital) stay as they are.
TEST_F(DatabaseRewriteTest, AnOlderKvdbmsNamesInTwoCasesWithinAClassBecomeOne) {
  auto rec = [](const std::string& name, const std::string& uploader, int16_t up, int32_t count,
                int16_t last) {
    return test::transferRecord(name, uploader, up, count, last).serialize();
  };
  const std::vector<std::pair<int, std::string>> stored = {
      {0, rec("1GAME.ZIP", "", 0, 1, 90)},       {0, rec("1Game.zip", "", 0, 2, 95)},
      {7, rec("GAME.ZIP", "UP1", 200, 3, 300)},  {7, rec("GOLD.ZIP", "", 0, 1, 100)},
      {7, rec("Game.zip", "UP2", 250, 4, 280)},  {7, rec("GAME.zip", "UP3", 220, 2, 310)},
      {8, rec("Hold.Zip", "", 0, 1, 100)},       {8, rec("HOLD.ZIP", "", 0, 7, 105)},
      {19, rec("TOOL.ZIP", "OLD", 50, 9, 60)},   {19, rec("Tool.zip", "OLD", 55, 8, 70)},
      {26, rec("ZIP.ZIP", "", 0, 1, 100)},       {26, rec("zIP.ZIP", "", 0, 1, 100)},
      {27, rec("game.zip", "UP4", 260, 5, 270)}, {27, rec("_Dir.zip", "", 0, 1, 100)},
      {27, rec("_DIR.ZIP", "", 0, 6, 99)},
  };
  DatabaseHeader h;
  h.lastTransferDate = 400;
  std::string body;
  for (int k = 0, i = 0; k < kClassCount; ++k) {
    for (; i < static_cast<int>(stored.size()) && stored[i].first == k; ++i)
      body += stored[i].second;
    h.classEnd[k] = static_cast<int32_t>(body.size() / kRecordSize);
  }
  original = h.serialize() + body;
  memory.addFile("KORVA.DAT", original);
  TestRewrite rules;
  rules.reuploaded = {"TOOL.ZIP"};
  ASSERT_EQ(rewrite(rules).code, 0);
  const std::string db = database();
  EXPECT_EQ(storedNames(db), (Names{"1GAME.ZIP", "GAME.ZIP", "GOLD.ZIP", "Hold.Zip", "TOOL.ZIP",
                                    "ZIP.ZIP", "zIP.ZIP", "_Dir.zip"}));
  struct Expected {
    const char* uploader;
    int16_t uploadDate;
    int32_t count;  // the rule adds 100 to each record it is offered
    int16_t last;
  };
  // GAME.ZIP took game.zip as it was offered (108), then Game.zip (104) and
  // GAME.zip (102). TOOL.ZIP was uploaded again after the stored last
  // transfer: its twin's older figures are gone with its own.
  const Expected expected[] = {{"", 0, 203, 95},  {"UP4", 260, 314, 310}, {"", 0, 101, 100},
                               {"", 0, 208, 105}, {"AGA", 6000, 1, 60},   {"", 0, 101, 100},
                               {"", 0, 101, 100}, {"", 0, 207, 100}};
  for (size_t slot = 0; slot < std::size(expected); ++slot) {
    const Expected& e = expected[slot];
    const TransferRecord r = TransferRecord::parse(db.data() + 144 + 48 * slot, 1, false);
    EXPECT_EQ(std::string(r.uploaderName.c_str()).substr(0, 3), e.uploader) << r.fileName;
    EXPECT_EQ(r.uploadDate, e.uploadDate) << r.fileName;
    EXPECT_EQ(r.downloadCount, e.count) << r.fileName;
    EXPECT_EQ(r.lastDownloadDate, e.last) << r.fileName;
  }
  // The rules kept every record they were offered.
  EXPECT_EQ(rules.approved, (std::pair<int64_t, int64_t>{14, 14}));
  const std::array<int32_t, 28> ends = {1, 1, 1, 1, 1, 1, 1, 3, 4, 4, 4, 4, 4, 4,
                                        4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 7, 8};
  EXPECT_EQ(DatabaseHeader::parse(db).classEnd, ends);
  EXPECT_EQ(db.size(), 144u + 8 * 48);
}

// Twins far apart, many blocks between them, with long records among them in
// a file of formatVersion 220: the file is written again from the first twin
// on, every other record as it was.
TEST_F(DatabaseRewriteTest, TwinsInTwoCasesAcrossBlocksAmongLongRecords) {
  std::vector<TransferRecord> records;
  records.push_back(test::transferRecord("Alpha.zip", "FIRST", 100, 2, 200));
  for (int i = 0; i < 30000; ++i) {
    records.push_back(makeRecord("A" + std::to_string(i)));
    if (i % 997 == 0) records.push_back(makeRecord("A long name number " + std::to_string(i)));
  }
  records.push_back(test::transferRecord("ALPHA.ZIP", "LATER", 150, 3, 180));
  records.push_back(makeRecord("Bravo.txt", 1));
  for (int i = 0; i < 25000; ++i) records.push_back(makeRecord("B" + std::to_string(i)));
  records.push_back(makeRecord("BRAVO.TXT", 4));
  records.push_back(makeRecord("bravo.TXT", 5));
  store(records);
  ASSERT_EQ(DatabaseHeader::parse(original).formatVersion, 220);
  TestRewrite rules;
  rules.added[2] = {"BNEW"};
  ASSERT_EQ(rewrite(rules).code, 0);
  const std::string db = database();
  std::vector<std::string> expected;
  for (const TransferRecord& r : records)
    if (r.fileName != "ALPHA.ZIP" && r.fileName != "BRAVO.TXT" && r.fileName != "bravo.TXT")
      expected.push_back(r.fileName);
  expected.push_back("BNEW");
  EXPECT_EQ(storedNames(db), expected);
  const DatabaseHeader got = DatabaseHeader::parse(db);
  std::vector<TransferRecord> back;
  forEachRecord(std::string_view(db).substr(kHeaderSize), true,
                [&](const char* slots, size_t n, size_t) {
                  back.push_back(TransferRecord::parse(slots, n, true));
                });
  EXPECT_EQ(back.front().downloadCount, 205);
  EXPECT_EQ(back.front().uploaderName.substr(0, 5), "LATER");
  EXPECT_EQ(back.front().lastDownloadDate, 200);
  const auto bravo = std::find_if(
      back.begin(), back.end(), [](const TransferRecord& r) { return r.fileName == "Bravo.txt"; });
  ASSERT_NE(bravo, back.end());
  EXPECT_EQ(bravo->downloadCount, 310);
  EXPECT_EQ(got.classEnd[26] * int64_t{48} + 144, static_cast<int64_t>(db.size()));
  EXPECT_EQ(got.classEnd[1], static_cast<int32_t>(db.size() / 48) - 25002 - 3);
}

TEST_F(DatabaseRewriteTest, ALargeDatabaseIsReadAndWrittenWhole) {
  std::vector<TransferRecord> records;
  for (int i = 0; i < 50000; ++i)
    records.push_back(makeRecord(std::string(1, 'A' + i % 26) + std::to_string(i)));
  // The names cycle through A to Z, so the image groups them; the stored order, not the order of
  // this list, is what must survive.
  store(records);
  TestRewrite rules;
  rules.added[26] = {"ZNEW"};
  ASSERT_EQ(rewrite(rules).code, 0);
  // An exact count shows that no record is announced twice or left out.
  EXPECT_EQ(rules.announced.size(), 50000u);
  const std::string db = database();
  ASSERT_EQ(db.size(), 144u + 48 * 50001);
  EXPECT_EQ(DatabaseHeader::parse(db).classEnd[26], 50001);
  std::vector<std::string> expected = storedNames(original);
  // ZNEW belongs at the very end because 'Z' is the last class that has records here.
  expected.push_back("ZNEW");
  EXPECT_EQ(storedNames(db), expected);
}

// A rule that changes or drops only the records it names and says so ahead
// (keptAsTheyAre), as the update does: the rewrite then passes over the
// others whole. With and without passing over, the new file is the same
// byte for byte and the rule is told the same counts.
class TouchingRewrite : public TestRewrite {
 public:
  void recordsAhead(const char* slots, size_t count, bool markers) override {
    TestRewrite::recordsAhead(slots, count, markers);
    base_ = slots;
    touchedAt_.clear();
    for (size_t i = 0; i < count; ++i)
      if (touched.count(TransferRecord::parse(slots + i * kRecordSize, 1, false).fileName))
        touchedAt_.push_back(i);
  }
  size_t keptAsTheyAre(const char* slot, size_t limit) override {
    if (!passOver) return 0;
    EXPECT_GE(slot, base_);
    const auto i = static_cast<size_t>(slot - base_) / kRecordSize;
    const auto next = std::lower_bound(touchedAt_.begin(), touchedAt_.end(), i);
    const size_t m = next == touchedAt_.end() ? limit : std::min(limit, *next - i);
    passedOver += static_cast<int64_t>(m);
    return m;
  }
  bool keepRecord(int classIndex, int64_t recordIndex, char* record, size_t n) override {
    offeredNumbers.push_back(recordIndex);
    if (!touched.count(TransferRecord::parse(record, n, false).fileName)) return true;
    return TestRewrite::keepRecord(classIndex, recordIndex, record, n);
  }

  std::set<std::string> touched;
  bool passOver = true;
  int64_t passedOver = 0;
  std::vector<int64_t> offeredNumbers;

 private:
  const char* base_ = nullptr;
  std::vector<size_t> touchedAt_;
};

TEST_F(DatabaseRewriteTest, RecordsNoRuleTouchesArePassedOverWhole) {
  std::vector<TransferRecord> records;
  for (int i = 0; i < 70000; ++i) {
    const char first = "ABCZ"[i % 4];
    records.push_back(makeRecord(i % 50 == 7 ? std::string(1, static_cast<char>(first + 32)) +
                                                   "lo" + std::to_string(i) + ".zip"
                                             : first + std::to_string(i) + ".ZIP"));
  }
  // Names in two cases in class C only; a name that would read as a slot
  // marker in class B, in a block of its own.
  records.push_back(makeRecord("Cat.zip"));
  records.push_back(makeRecord("CAT.ZIP"));
  records.push_back(makeRecord("BQ.ZIP"));
  std::string first;
  for (const bool passOver : {false, true}) {
    store(records);
    ASSERT_FALSE(DatabaseHeader::parse(original).slotMarkers());
    const size_t marked = original.find("BQ.ZIP");
    ASSERT_NE(marked, std::string::npos);
    original[marked + 1] = kLeadSlot;
    memory.addFile("KORVA.DAT", original);
    TouchingRewrite rules;
    rules.passOver = passOver;
    rules.touched = {"A4.ZIP", "B69997.ZIP", "Z3.ZIP", "Z69999.ZIP", "CAT.ZIP", "zlo4807.zip"};
    rules.drop = {"B69997.ZIP", "Z3.ZIP"};
    rules.added[1] = {"ANEW.ZIP"};
    ASSERT_EQ(rewrite(rules).code, 0);
    if (!passOver) {
      first = database();
      EXPECT_EQ(rules.passedOver, 0);
      EXPECT_EQ(rules.approved, (std::pair<int64_t, int64_t>{70002, 70001}));
      continue;
    }
    EXPECT_EQ(database(), first);
    EXPECT_EQ(rules.approved, (std::pair<int64_t, int64_t>{70002, 70001}));
    // The blocks without twins or marker-like slots were passed over; the
    // numbers of the records offered count them.
    EXPECT_GT(rules.passedOver, kRecordBlock);
    EXPECT_EQ(static_cast<int64_t>(rules.offeredNumbers.size()) + rules.passedOver, 70002);
    EXPECT_TRUE(std::is_sorted(rules.offeredNumbers.begin(), rules.offeredNumbers.end()));
  }
  const std::vector<std::string> names = storedNames(first);
  EXPECT_EQ(std::count(names.begin(), names.end(), "Cat.zip"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "CAT.ZIP"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "Z3.ZIP"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "ANEW.ZIP"), 1);
  // The touched records carry the rule's change, the others are as stored.
  const auto countOf = [&](const std::string& name) {
    const auto at = std::find(names.begin(), names.end(), name) - names.begin();
    return TransferRecord::parse(first.data() + 144 + 48 * at, 1, false).downloadCount;
  };
  EXPECT_EQ(countOf("Z69999.ZIP"), 101);
  EXPECT_EQ(countOf("zlo4807.zip"), 101);
  EXPECT_EQ(countOf("Z69995.ZIP"), 1);
}

TEST_F(DatabaseRewriteTest, FailuresLeaveTheDatabaseAsItWas) {
  // The work file would need 144 + 300 * 48 = 14544 bytes and more. A capacity of 5000 stops it
  // among the records, and 100 is too little even for the 144-byte header.
  const struct {
    const char* what;
    int64_t capacity;  // bytes the disk can still take
    int failReadsAfter;
    bool failRename;
    int error;
    const char* file;
  } cases[] = {
      {"disk full while writing records", 5000, -1, false, 61, "KORVA.TMP"},
      {"no room for the first header", 100, -1, false, 61, "KORVA.TMP"},
      {"database unreadable", INT64_MAX / 4, 1, false, 57, "KORVA.DAT"},
      {"rename refused", INT64_MAX / 4, -1, true, 75, "KORVA.DAT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Assigns into the same object, so watched and files, which were built over it, keep working
    // with the new contents.
    memory = test::MemoryFiles{};
    std::vector<TransferRecord> records;
    for (int i = 0; i < 300; ++i) records.push_back(makeRecord("F" + std::to_string(i)));
    store(records);
    // Set after store, so the limit bears on what the rewrite writes and not on placing the
    // database.
    memory.setDiskCapacity(c.capacity);
    watched.failReadsAfter = c.failReadsAfter;
    watched.reads = 0;
    watched.failRename = c.failRename;
    TestRewrite rules;
    rules.added[6] = {"FNEW"};
    const FileFailure result = rewrite(rules);
    EXPECT_EQ(result.code, c.error);
    // The failure names the file concerned: the work file when writing fails, the database when
    // reading or renaming fails.
    EXPECT_EQ(result.file, c.file);
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(database(), original);
    EXPECT_FALSE(memory.exists("KORVA.TMP"));
    EXPECT_EQ(memory.openHandleCount(), 0);
  }
}

// The work file is written while later records are read: a block that
// could not be written is the failure told, even when a read after it
// failed too, as it would be if each block were written before the next
// one is read.
TEST_F(DatabaseRewriteTest, AWriteFailureIsToldBeforeALaterReadFailure) {
  std::vector<TransferRecord> records;
  for (int i = 0; i < 5 * 21845; ++i) records.push_back(makeRecord("F" + std::to_string(i)));
  store(records);
  // A block is 21845 * 48 = 1048560 bytes and the capacity is 1572840, so the first block fits and
  // the second does not.
  memory.setDiskCapacity(3 * 21845 * 48 / 2);  // a block and a half
  watched.failReadsAfter = 3;
  TestRewrite rules;
  const FileFailure result = rewrite(rules);
  // The write error 61 has to win over 57, the code a failed read gives.
  EXPECT_EQ(result.code, 61);
  EXPECT_EQ(result.file, "KORVA.TMP");
  EXPECT_EQ(database(), original);
  EXPECT_FALSE(memory.exists("KORVA.TMP"));
  EXPECT_EQ(memory.openHandleCount(), 0);
}

// The rules can refuse the finished result (the purge's safety limit), and a
// run stopped in the middle (an exception unwinding through the rewrite)
// leaves no work file: either way KORVA.DAT is the old file.
TEST_F(DatabaseRewriteTest, ARefusedOrInterruptedRewriteLeavesTheDatabase) {
  class Interrupted : public TestRewrite {
   public:
    bool keepRecord(int classIndex, int64_t recordIndex, char* record, size_t n) override {
      if (recordIndex == 250) throw std::runtime_error("stopped");
      return TestRewrite::keepRecord(classIndex, recordIndex, record, n);
    }
  };
  for (const bool refused : {true, false}) {
    SCOPED_TRACE(refused ? "refused" : "interrupted");
    memory = test::MemoryFiles{};
    std::vector<TransferRecord> records;
    for (int i = 0; i < 300; ++i) records.push_back(makeRecord("F" + std::to_string(i)));
    store(records);
    Interrupted interrupted;
    TestRewrite refusing;
    refusing.drop = {"F1", "F2"};
    refusing.approves = false;
    if (refused) {
      const FileFailure result = rewrite(refusing);
      EXPECT_FALSE(result.failed());
      EXPECT_EQ(refusing.approved, (std::pair<int64_t, int64_t>{300, 298}));
      EXPECT_EQ(header.logOffset, 9999);
      EXPECT_EQ(header.classEnd[6], 300);  // the grouping as read
    } else {
      EXPECT_THROW(rewrite(interrupted), std::runtime_error);
    }
    EXPECT_EQ(database(), original);
    EXPECT_FALSE(memory.exists("KORVA.TMP"));
    EXPECT_EQ(memory.openHandleCount(), 0);
  }
}

TEST_F(DatabaseRewriteTest, AGroupingThatMissesRecordsLosesNone) {
  store({makeRecord("A.ZIP"), makeRecord("B.ZIP"), makeRecord("C.ZIP")});
  DatabaseHeader broken = DatabaseHeader::parse(original);
  // With class 1 ending at 2 and each other entry at 0, the header never accounts for the third
  // record, C.ZIP.
  broken.classEnd.fill(0);
  broken.classEnd[1] = 2;  // then claims fewer records than the file holds
  memory.addFile("KORVA.DAT", broken.serialize() + original.substr(144));
  TestRewrite rules;
  ASSERT_EQ(rewrite(rules).code, 0);
  EXPECT_EQ(storedNames(database()), (Names{"A.ZIP", "B.ZIP", "C.ZIP"}));
  // The last entry is the total again, so the rewritten header covers all three records.
  EXPECT_EQ(DatabaseHeader::parse(database()).classEnd[27], 3);
}

TEST(CreateDatabase, WritesOnlyTheNewHeader) {
  test::MemoryFiles memory;
  FileServices files{memory};
  // An existing file is replaced whole: its old contents must not remain before or after the new
  // header.
  memory.addFile("KORVA.DAT", "old contents");
  EXPECT_EQ(createDatabase(files), 0);
  EXPECT_EQ(*memory.contents("KORVA.DAT"), DatabaseHeader{}.serialize());
  EXPECT_EQ(memory.openHandleCount(), 0);
}

}  // namespace
}  // namespace korva
