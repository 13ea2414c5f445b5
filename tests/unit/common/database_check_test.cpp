/*
 * Builds small KORVA.DAT images in memory, damages chosen bytes and compares what the database
 * check says with the exact lines expected. Two routes read the same image: checkDatabase reports
 * each problem through a callback, and findGroupingFault gives one grouping fault or nothing. The
 * damage tables require the second to find something exactly when the first reports a problem
 * flagged as grouping. The later tests cut the same work into blocks or share it among workers,
 * and hold the answer to that of a single pass. File wrappers that fail on purpose then decide
 * whether a read error or a fault is met first.
 */
#include "common/database_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/database_fixture.h"
#include "common/file_services.h"
#include "common/little_endian.h"
#include "common/record_blocks.h"
#include "common/record_slots.h"
#include "common/text_ops.h"
#include "support/forwarding_files.h"
#include "support/memory_files.h"

namespace korva {
namespace {

using test::databaseImage;

// A day number. The expected lines print 9000 as 2004-08-21, so 9001 reads 2004-08-22 and 9031
// reads 2004-09-21.
constexpr int16_t kLastTransfer = 9000;

// A lastDownload of 0 stands for no date, and the check reports a record that has downloads but no
// date. The sound images therefore pass 0 only beside a count of 0.
TransferRecord record(const std::string& name, int32_t downloads, int16_t lastDownload) {
  TransferRecord r = test::makeRecord(name, downloads);
  r.lastDownloadDate = lastDownload;
  return r;
}

// A sound database: one record of each kind of class, two in 'A'. Stored
// order: #1.ZIP, ABC.ZIP, AXE.ZIP, BEE.ZIP, ZED.ZIP, ~low.zip.
std::string soundImage() {
  DatabaseHeader header;
  header.lastTransferDate = kLastTransfer;
  TransferRecord uploaded = record("AXE.ZIP", 0, 0);
  uploaded.uploaderName = "SOME ONE";
  // The same day as the last transfer is still in order, as is ZED.ZIP's last download below. One
  // day later is a problem.
  uploaded.uploadDate = kLastTransfer;
  // databaseImage fills classEnd with running totals: 1 for '@', 3 for 'A', 4 from 'B' to 'Y', 5
  // for 'Z' and 6 for '['. The numbers in the expected lines below follow from these, so adding or
  // moving a record here changes them.
  return databaseImage(
      {record("#1.ZIP", 2, 8000), record("ABC.ZIP", 1, 8500), uploaded, record("BEE.ZIP", 0, 0),
       record("ZED.ZIP", 7, kLastTransfer), record("~low.zip", 1, 1)},
      header);
}

// k counts 48-byte slots, which equals the record number only while each record before it takes
// one slot. The pointer goes into the string's own buffer and does not survive a resize.
char* recordAt(std::string& image, int k) { return image.data() + kHeaderSize + kRecordSize * k; }
void setEntry(std::string& image, int k, int32_t value) {
  // The entries are 4 bytes each and follow the 2-byte formatVersion, so entry 27 starts at byte
  // 110.
  writeInt32(image.data() + 2 + 4 * k, value);
}
// Overwrites the 12 name bytes and leaves classEnd alone, so a name with another first letter puts
// the record outside its class. A shorter name is padded with blanks, a longer one is cut at 12,
// and the image keeps its length.
void setName(std::string& image, int k, const std::string& name) {
  std::string padded = name;
  padded.resize(12, ' ');
  image.replace(kHeaderSize + kRecordSize * k, 12, padded);
}

// What both routes say about one image. `lines` keeps the order of the reports, and `anyGrouping`
// is what `fault` is compared with.
struct CheckRun {
  std::vector<std::string> lines;
  bool anyGrouping = false;
  CheckSummary summary;
  std::optional<DatabaseProblem> fault;
};

// Puts a copy of the image on a memory disk and runs both routes over one handle. `fault` also
// stays empty when the header cannot be read, as with an image of 100 bytes, so an empty `fault`
// alone does not prove an image sound.
CheckRun check(const std::string& image) {
  test::MemoryFiles disk;
  disk.addFile("KORVA.DAT", image);
  FileServices files(disk);
  const int handle = files.openFile("KORVA.DAT", platform::kRead, platform::kDenyNone);
  CheckRun run;
  run.summary = checkDatabase(files, handle, [&](const DatabaseProblem& p) {
    run.lines.push_back(problemLine(p));
    // One grouping problem among several is enough: an entry below 0 gives two lines, and the flag
    // must outlast whichever comes last.
    run.anyGrouping = run.anyGrouping || p.grouping;
  });
  DatabaseHeader header;
  if (readDatabaseHeader(files, handle, header))
    run.fault = findGroupingFault(files, handle, header);
  files.closeFile(handle);
  return run;
}

// One kind of damage. `breakIt` gets a fresh copy of a sound image, `lines` is the complete report
// in order, and `grouping` says whether findGroupingFault must object as well.
struct Case {
  const char* broken;
  std::function<void(std::string&)> breakIt;
  std::vector<std::string> lines;
  bool grouping;
};

TEST(DatabaseCheck, SoundDatabaseHasNoProblems) {
  const CheckRun run = check(soundImage());
  // The streamed part is evaluated only when the expectation fails, and then `lines` has a first
  // element.
  EXPECT_TRUE(run.lines.empty()) << run.lines.front();
  EXPECT_EQ(run.summary.records, 6);
  EXPECT_EQ(run.summary.problems, 0);
  EXPECT_FALSE(run.fault);
  EXPECT_FALSE(check(databaseImage({})).fault);  // a new database
}

// An entry can be wrong in two ways at once, in itself and against the records. Entry 2 set to 1
// is less than entry 1 (3) and also differs from the 4 that the records make it, hence two lines
// for one change.
TEST(DatabaseCheck, EachWayOfBreakingTheFormatIsNamed) {
  const Case cases[] = {
      {"old version",
       [](std::string& d) { writeInt16(d.data(), 199); },
       {"formatVersion 199 is refused (200 or more, not 9889); nothing more is checked"},
       false},
      {"beta version",
       [](std::string& d) { writeInt16(d.data(), 9889); },
       {"formatVersion 9889 is refused (200 or more, not 9889); nothing more is checked"},
       false},
      {"shorter than a header",
       [](std::string& d) { d.resize(100); },
       {"the file is 100 bytes, shorter than the 144-byte header; nothing more is checked"},
       false},
      {"a torn last record",
       [](std::string& d) { d += std::string(10, 'X'); },
       {"the length 442 is not the 144-byte header and whole 48-byte records (10 bytes after the "
        "last whole record)"},
       false},
      {"an entry below 0",
       [](std::string& d) { setEntry(d, 0, -1); },
       {"classEnd entry 0 ('@') is -1, below 0",
        "classEnd entry 0 ('@') is -1, but the records make it 1"},
       true},
      {"an entry going back",
       [](std::string& d) { setEntry(d, 2, 1); },
       {"classEnd entry 2 ('B') is 1, less than entry 1 (3)",
        "classEnd entry 2 ('B') is 1, but the records make it 4"},
       true},
      // The last class ends with the file, whatever the entry says.
      {"the last entry short of the count",
       [](std::string& d) { setEntry(d, 27, 5); },
       {"classEnd entry 27 ('[') is 5, not the record count 6"},
       false},
      {"entries past the records",
       [](std::string& d) {
         // Both entries move together so that the last is not less than the one before it. What
         // remains is their reach past the 6 records and, for 'Z', the mismatch with the 5 that
         // the records make it.
         setEntry(d, 26, 60);
         setEntry(d, 27, 60);
       },
       {"classEnd entry 26 ('Z') is 60, past the 6 records",
        "classEnd entry 27 ('[') is 60, not the record count 6",
        "classEnd entry 26 ('Z') is 60, but the records make it 5"},
       true},
      // A database cut short still finds every record it holds; the cut is
      // one problem, whatever entries it leaves past the end.
      {"a cut last record",
       [](std::string& d) { d.resize(d.size() - 20); },
       {"the file is cut short: its 412 bytes hold 5 whole records, the header counts 6 (432 "
        "bytes)"},
       false},
      {"a lost tail of whole records",
       [](std::string& d) { d.resize(d.size() - 3 * kRecordSize); },
       {"the file is cut short: its 288 bytes hold 3 whole records, the header counts 6 (432 "
        "bytes)"},
       false},
      {"an entry that does not fit the records",
       [](std::string& d) { setEntry(d, 1, 2); },
       {"classEnd entry 1 ('A') is 2, but the records make it 3"},
       true},
      {"records out of class order",
       [](std::string& d) {
         // Exchanges BEE.ZIP and ZED.ZIP through a copy, since the first memcpy overwrites slot 3.
         // Each class keeps its number of records, so no classEnd entry is named, but both records
         // now stand outside their class.
         std::string bee(recordAt(d, 3), kRecordSize);
         std::memcpy(recordAt(d, 3), recordAt(d, 4), kRecordSize);
         std::memcpy(recordAt(d, 4), bee.data(), kRecordSize);
       },
       {"record 3: ZED.ZIP (class 'Z') lies outside that class's records 4 to 4",
        "record 4: BEE.ZIP (class 'B') lies outside that class's records 3 to 3"},
       true},
      {"a record in a class classEnd leaves empty",
       [](std::string& d) { setName(d, 1, "CAT.ZIP"); },
       {"record 1: CAT.ZIP (class 'C') lies outside that class, to which classEnd gives no "
        "records"},
       true},
      {"an empty name",
       [](std::string& d) { setName(d, 5, ""); },
       {"record 5: the name is empty"},
       false},
      {"a name with no class",
       [](std::string& d) { setName(d, 5, " LEAD.ZIP"); },
       {"record 5: name \" LEAD.ZIP\" starts with a blank or control character and so belongs to "
        "no class"},
       false},
      {"a name stored twice",
       [](std::string& d) { setName(d, 2, "ABC.ZIP"); },
       {"record 2: ABC.ZIP is stored twice (first at record 1)"},
       false},
      {"a negative count",
       [](std::string& d) { writeInt32(recordAt(d, 0) + 39, -4); },
       {"record 0: #1.ZIP has a negative download count (-4)"},
       false},
      {"downloads without a date",
       [](std::string& d) { writeInt16(recordAt(d, 1) + 43, 0); },
       {"record 1: ABC.ZIP counts 1 downloads but has no last download date"},
       false},
      {"an upload after the last transfer",
       [](std::string& d) { writeInt16(recordAt(d, 2) + 37, kLastTransfer + 1); },
       {"record 2: AXE.ZIP was uploaded on 2004-08-22, after the last transfer date 2004-08-21"},
       false},
      {"a download after the last transfer",
       [](std::string& d) { writeInt16(recordAt(d, 4) + 43, kLastTransfer + 31); },
       {"record 4: ZED.ZIP was last downloaded on 2004-09-21, after the last transfer date "
        "2004-08-21"},
       false},
  };
  for (const Case& c : cases) {
    std::string image = soundImage();
    c.breakIt(image);
    const CheckRun run = check(image);
    EXPECT_EQ(run.lines, c.lines) << c.broken;
    // The summary has to count exactly the problems handed to the callback.
    EXPECT_EQ(run.summary.problems, static_cast<int64_t>(c.lines.size())) << c.broken;
    EXPECT_EQ(run.anyGrouping, c.grouping) << c.broken;
    // The refusal and the check agree on every database.
    const bool readable = image.size() >= kHeaderSize && DatabaseHeader::parse(image).valid();
    // The first three cases, two refused versions and a file shorter than a header, give no usable
    // header, so there is no grouping to compare.
    if (readable) {
      EXPECT_EQ(run.fault.has_value(), c.grouping) << c.broken;
    }
  }
}

// A sound database of long records (formatVersion 220): slots 0-1 a long
// name of class '@', 2 ABC.ZIP, 3-4 "My Long Document Name.pdf", 5 ZED.ZIP,
// 6-7 a long name of class '['.
std::string longImage() {
  DatabaseHeader header;
  header.lastTransferDate = kLastTransfer;
  return databaseImage({record("1 long name of class @.zip", 1, 1), record("ABC.ZIP", 1, 1),
                        record("My Long Document Name.pdf", 2, 2), record("ZED.ZIP", 0, 0),
                        record("_the last long name of the file.txt", 0, 0)},
                       header);
}

TEST(DatabaseCheck, BrokenRunsOfLongRecordsAreDamage) {
  {
    const CheckRun run = check(longImage());
    EXPECT_TRUE(run.lines.empty()) << run.lines.front();
    // Records are counted, not slots: these five fill eight slots, because three of the names take
    // two each.
    EXPECT_EQ(run.summary.records, 5);
    EXPECT_FALSE(run.fault);
  }
  // Byte 0 of a slot of a long record is its class letter and byte 1 its marker. In a first slot
  // byte 2 is the length of the name; in a continuation slot the name's bytes start there. Any
  // other character in byte 1 makes the slot an ordinary record, so 'Y' in slot 3 leaves slot 4
  // without a first slot, and 'Q' in slot 4 leaves slot 3 without its continuation.
  auto slot = [](std::string& d, int k) { return d.data() + kHeaderSize + kRecordSize * k; };
  const Case cases[] = {
      {"a continuation slot after a record of one slot",
       [&](std::string& d) { slot(d, 3)[1] = 'Y'; },
       {"record 4: a continuation slot of a long record follows no first slot"},
       true},
      {"a continuation slot missing",
       [&](std::string& d) { slot(d, 4)[1] = 'Q'; },
       {"record 3: a long record of 25 bytes has 0 of its 1 continuation slots"},
       true},
      {"a continuation slot of another class",
       [&](std::string& d) { slot(d, 4)[0] = 'N'; },
       {"record 3: a continuation slot of a long record is marked class 'N', its record 'M'"},
       true},
      {"a long name marked with another class",
       [&](std::string& d) { slot(d, 3)[0] = slot(d, 4)[0] = 'N'; },
       {"record 3: long name \"My Long Document Name.pdf\" is marked class 'N' but belongs to "
        "class 'M'"},
       true},
      {"a name of no length",
       [&](std::string& d) { slot(d, 3)[2] = 0; },
       {"record 3: a long record's first slot gives a name of 0 bytes",
        "record 4: a continuation slot of a long record follows no first slot"},
       true},
      {"a name of one slot as a long record",
       [&](std::string& d) {
         // Rewrites length, name and padding together: 2 bytes of marking, 6 of name and 40 zeros
         // make up the 48. The class is still 'M', so the one thing left to report is that the
         // name would have fitted one slot.
         slot(d, 3)[2] = 6;
         std::memcpy(slot(d, 4) + 2, "MY.ZIP", 6);
         std::memset(slot(d, 4) + 8, 0, 40);
       },
       {"record 3: long record holds \"MY.ZIP\", a name of one slot"},
       true},
      {"the file ends inside a long record",
       [](std::string& d) { d.resize(d.size() - kRecordSize); },
       {"record 6: a long record of 35 bytes is cut short by the end of the file",
        "the file is cut short: its 480 bytes hold 7 slots, the header counts 8 (528 bytes)"},
       true},
      // What misleads no reader: /CHECK's alone.
      {"bytes of the first slot that are not zero",
       [&](std::string& d) { slot(d, 3)[7] = 'x'; },
       {"record 3: \"My Long Document Name.pdf\": bytes 3 to 11 of its first slot are not zero"},
       false},
      {"a last slot not NUL-padded",
       [&](std::string& d) { slot(d, 4)[47] = 'x'; },
       {"record 3: \"My Long Document Name.pdf\": its last slot is not NUL-padded after the name"},
       false},
  };
  for (const Case& c : cases) {
    std::string image = longImage();
    c.breakIt(image);
    const CheckRun run = check(image);
    EXPECT_EQ(run.lines, c.lines) << c.broken;
    EXPECT_EQ(run.anyGrouping, c.grouping) << c.broken;
    // No test for a readable header is needed here, since none of these cases touches the header
    // or cuts into it.
    EXPECT_EQ(run.fault.has_value(), c.grouping) << c.broken;
  }
}

// Names as an older kvdbm stored them: a lower-case name in class '[', and
// one name in two cases within a class, are a database to be upgraded, not a
// fault, and no second record of their twin. A name stored twice alike, and
// two that no kvdbm stored apart (a small and a capital first letter), are
// stored twice.
TEST(DatabaseCheck, NamesOfAnOlderKvdbm) {
  std::string image = soundImage();
  setName(image, 5, "bee.zip");  // class '[', the twin of record 3
  CheckRun run = check(image);
  EXPECT_TRUE(run.lines.empty()) << run.lines.front();
  // The name starts with a small letter and stands in class '[', so it is counted for upgrading.
  // That it equals BEE.ZIP but for case is not reported as a second copy.
  EXPECT_EQ(run.summary.toUpgrade, 1);
  EXPECT_FALSE(run.fault);

  image = soundImage();
  setName(image, 2, "Abc.zip");
  run = check(image);
  EXPECT_TRUE(run.lines.empty()) << run.lines.front();
  // Both spellings start with a capital 'A' and stand in class 'A', so the pair counts as case
  // twins and neither name needs upgrading.
  EXPECT_EQ(run.summary.caseTwins, 1);
  EXPECT_EQ(run.summary.toUpgrade, 0);
  EXPECT_FALSE(run.fault);

  const struct {
    const char* name;
    const char* line;
  } alike[] = {
      {"ABC.ZIP", "record 2: ABC.ZIP is stored twice (first at record 1)"},
      {"aBC.ZIP", "record 2: aBC.ZIP is stored twice (first at record 1, as ABC.ZIP)"},
  };
  // The earlier spelling is added to the line only when it differs from the later one. Neither
  // pair may also be counted as case twins, or it would be recorded twice over.
  for (const auto& c : alike) {
    image = soundImage();
    setName(image, 2, c.name);
    run = check(image);
    EXPECT_EQ(run.lines, (std::vector<std::string>{c.line}));
    EXPECT_EQ(run.summary.caseTwins, 0);
    EXPECT_FALSE(run.fault);
  }
}

// A database that another tool wrote: every record, no classEnd at all.
TEST(DatabaseCheck, RecordsWithoutClassEndGetOneLineAnEntry) {
  std::string image = soundImage();
  // Stops before entry 27, which keeps the true count of 6. Otherwise the last entry would add a
  // line of its own.
  for (int k = 0; k < kClassCount - 1; ++k) setEntry(image, k, 0);
  const CheckRun run = check(image);
  ASSERT_EQ(run.lines.size(), 27u);  // entries 0..26; the last is the count
  EXPECT_EQ(run.lines[0], "classEnd entry 0 ('@') is 0, but the records make it 1");
  EXPECT_EQ(run.lines[2], "classEnd entry 2 ('B') is 0, but the records make it 4");
  // `text` is the message alone. The record number is kept apart in `record`, and problemLine puts
  // it in front.
  EXPECT_EQ(run.fault->text,
            "#1.ZIP (class '@') lies outside that class, to which classEnd gives no records");
}

// Where blocks meet, record numbers still count from the first record.
TEST(DatabaseCheck, RecordNumbersCountAcrossBlocks) {
  std::vector<TransferRecord> records;
  // Two full blocks and ten records more, so that a third, short block exists.
  for (int i = 0; i < 2 * kRecordBlock + 10; ++i)
    records.push_back(record("B" + std::to_string(i) + ".ZIP", 0, 0));
  std::string image = databaseImage(records);
  // Record 7 of the second block gets a name of class 'A', which has no records here, and record 7
  // of the third block repeats the name of record 1. The repeat is thus recognised two blocks
  // after the first copy.
  const int64_t late = kRecordBlock + 7;
  setName(image, static_cast<int>(late), "A1.ZIP");
  setName(image, static_cast<int>(late + kRecordBlock), "B1.ZIP");
  const CheckRun run = check(image);
  const std::string at = intToText(late);
  ASSERT_EQ(run.lines.size(), 2u);
  EXPECT_EQ(run.lines[0], "record " + at +
                              ": A1.ZIP (class 'A') lies outside that class, to "
                              "which classEnd gives no records");
  EXPECT_EQ(run.lines[1], "record " + intToText(late + kRecordBlock) +
                              ": B1.ZIP is stored twice (first at record 1)");
  // The repeated name is no grouping fault, so the misplaced record is the one named.
  EXPECT_EQ(run.fault->record, late);
}

// A command that reads every record anyway tests the grouping block by
// block: wherever the blocks are cut, it finds the fault the refusal finds.
TEST(DatabaseCheck, TheCheckInBlocksFindsWhatTheRefusalFinds) {
  const std::vector<std::function<void(std::string&)>> damage = {
      [](std::string&) {},                               // sound
      [](std::string& d) { setEntry(d, 1, 2); },         // AXE.ZIP after 'A' ends
      [](std::string& d) { setEntry(d, 0, 0); },         // #1.ZIP before '@' starts
      [](std::string& d) { setName(d, 4, "ACE.ZIP"); },  // an 'A' among the 'Z's
      [](std::string& d) { setName(d, 3, " BLANK"); },   // no class: no fault
      [](std::string& d) { setName(d, 5, "AAA.ZIP"); },  // in the last class
      [](std::string& d) {
        for (int k = 0; k < kClassCount - 1; ++k) setEntry(d, k, 0);
      },
      [](std::string& d) {
        // By these entries '@' claims slots 0 to 8, more than the six that exist, and the classes
        // after it both start and end at 9.
        for (int k = 0; k < kClassCount; ++k) setEntry(d, k, 9);
      },
  };
  for (size_t n = 0; n < damage.size(); ++n) {
    std::string image = soundImage();
    damage[n](image);
    const DatabaseHeader header = DatabaseHeader::parse(image);
    const CheckRun run = check(image);
    // Taken from the length of the image, because the last damage makes the header's own count 9.
    const int64_t records = static_cast<int64_t>((image.size() - kHeaderSize) / kRecordSize);
    const GroupingCheck grouping(header, records);
    // Tries each cut from single records up to the whole file. With blocks of 4 the calls cover
    // records 0 to 3 and then 4 to 5. The inner loop stops at the first block that reports
    // something, which makes that fault the first in the file.
    for (int64_t size = 1; size <= records; ++size) {
      std::optional<DatabaseProblem> found;
      for (int64_t first = 0; first < records && !found; first += size) {
        const int64_t count = std::min(size, records - first);
        // A block does not show where it stands, so its first record number goes along with it.
        // The check needs that to know which class the slots belong to.
        found = grouping.check(
            std::string_view(image).substr(kHeaderSize + first * kRecordSize, count * kRecordSize),
            first);
      }
      ASSERT_EQ(found.has_value(), run.fault.has_value())
          << "damage " << n << ", blocks of " << size;
      if (found) {
        // Comparing whole lines compares the record number too, so a number counted from the start
        // of the block would fail here.
        EXPECT_EQ(problemLine(*found), problemLine(*run.fault)) << "damage " << n;
        EXPECT_TRUE(found->grouping);
      }
    }
  }
}

// Long runs of one class are tested many slots at a time: a record out of
// place is found wherever it stands in such a run (first, last, beside the
// end of a group or of the run), the first of two is the one named, and a
// byte of no class or a lower-case letter of the class passes.
TEST(DatabaseCheck, TheCheckFindsAStrayRecordAnywhereInALongRun) {
  constexpr int kEach = 45;  // 'A' records, then as many 'B'
  std::vector<TransferRecord> records;
  for (int i = 0; i < 2 * kEach; ++i)
    records.push_back(record(std::string(1, i < kEach ? 'A' : 'B') + intToText(i) + ".ZIP", 1, 1));
  const std::string sound = databaseImage(records);
  const DatabaseHeader header = DatabaseHeader::parse(sound);
  // One arrangement of misplaced records. `found` is the lowest index in `at`, or -1 when nothing
  // is out of place.
  struct Stray {
    std::vector<int> at;                                    // records renamed "C.ZIP"
    int found;                                              // the record named, -1 for none
    std::vector<std::pair<int, std::string>> renamed = {};  // names that belong
  };
  // The two classes fill records 0 to 44 and 45 to 89. The strays stand at both ends of the file,
  // on each side of the change of class (44 and 45) and on each side of a multiple of 16 (15 and
  // 16). The pairs 31, 32 and 70, 89 check that the earlier one is named.
  const Stray cases[] = {
      {{}, -1, {{3, " NOCLASS"}, {17, "a17.zip"}, {60, "b60.zip"}}},
      {{0}, 0},
      {{15}, 15},
      {{16}, 16},
      {{31, 32}, 31},
      {{44}, 44},
      {{45}, 45},
      {{70, 89}, 70},
      {{89}, 89},
  };
  for (const Stray& c : cases) {
    std::string image = sound;
    // No record belongs to class 'C' in this header, so the name is out of place at any index. Two
    // records may share it, because only the grouping fault is looked at here.
    for (int at : c.at) setName(image, at, "C.ZIP");
    for (const auto& [at, name] : c.renamed) setName(image, at, name);
    const CheckRun run = check(image);
    ASSERT_EQ(run.fault.has_value(), c.found >= 0) << c.found;
    const GroupingCheck grouping(header, 2 * kEach);
    // Blocks of 90 hold the whole file. Blocks of 16 put records 15 and 16 in different blocks,
    // and blocks of 7 have the change of class at 45 inside the block that covers 42 to 48.
    for (const int64_t size : {int64_t{2 * kEach}, int64_t{16}, int64_t{7}}) {
      std::optional<DatabaseProblem> found;
      for (int64_t first = 0; first < 2 * kEach && !found; first += size) {
        const int64_t count = std::min<int64_t>(size, 2 * kEach - first);
        found = grouping.check(
            std::string_view(image).substr(kHeaderSize + first * kRecordSize, count * kRecordSize),
            first);
      }
      ASSERT_EQ(found.has_value(), c.found >= 0) << c.found << ", blocks of " << size;
      if (!found) continue;
      EXPECT_EQ(found->record, c.found) << "blocks of " << size;
      EXPECT_EQ(problemLine(*found), problemLine(*run.fault));
    }
  }
}

// Lets the header be read and fails what comes after it: a plain read larger than the header, and
// readAt of any size.
class FailingReads : public test::ForwardingFiles {
 public:
  using ForwardingFiles::ForwardingFiles;
  int read(int handle, char* data, size_t size, size_t& done) override {
    // A read of up to 144 bytes goes through, so readDatabaseHeader succeeds and the error is
    // first met among the records.
    if (size > static_cast<size_t>(kHeaderSize)) {
      done = 0;
      return platform::kDeviceIoError;
    }
    return ForwardingFiles::read(handle, data, size, done);
  }
  int readAt(int, int64_t, char*, size_t, size_t& done) override {
    done = 0;
    return platform::kDeviceIoError;
  }
};

// Reads at or past `from` fail.
class FailingFrom : public test::ForwardingFiles {
 public:
  // Plain read is not overridden, so the header can still be read however low `from` is.
  FailingFrom(platform::Files& target, int64_t from) : ForwardingFiles(target), from_(from) {}
  int readAt(int handle, int64_t offset, char* data, size_t size, size_t& done) override {
    // A read that ends exactly at from_ passes. One that crosses it fails as a whole and hands
    // over no bytes, not even those before the limit.
    if (offset + static_cast<int64_t>(size) <= from_)
      return ForwardingFiles::readAt(handle, offset, data, size, done);
    done = 0;
    return platform::kDeviceIoError;
  }

 private:
  int64_t from_;
};

// Cut into runs on threads, the test meets first what one pass meets first:
// a fault before a read error wins, a read error before a fault wins.
TEST(DatabaseCheck, ThreadsFindWhatOnePassFinds) {
  // Twelve full blocks and a short one, so that even eight workers have about a block and a half
  // each.
  const int64_t records = 12 * kRecordBlock + 5;
  std::vector<TransferRecord> all;
  for (int64_t i = 0; i < records; ++i) all.push_back(record("B" + std::to_string(i), 0, 0));
  const std::string sound = databaseImage(all);
  // Turns a record number into a byte offset, which works because these short names take one slot
  // each.
  auto offsetOf = [](int64_t record) { return kHeaderSize + record * kRecordSize; };
  struct Case {
    const char* what;
    std::vector<int64_t> misplaced;  // records renamed into class 'A'
    int64_t failFrom;                // reads from this record on fail; -1 none
  };
  // In the case of two faults the later one is listed first, so the order of the list cannot stand
  // in for the order in the file.
  const Case cases[] = {
      {"sound", {}, -1},
      {"a fault in a late run", {11 * kRecordBlock + 3}, -1},
      {"two faults: the first", {7 * kRecordBlock, 2 * kRecordBlock + 1}, -1},
      {"a fault before a read error", {kRecordBlock}, 9 * kRecordBlock},
      {"a read error before a fault", {10 * kRecordBlock}, 5 * kRecordBlock},
      {"a read error alone", {}, 12 * kRecordBlock},
  };
  for (const Case& c : cases) {
    std::string image = sound;
    for (int64_t r : c.misplaced) setName(image, static_cast<int>(r), "A" + std::to_string(r));
    test::MemoryFiles disk;
    disk.addFile("KORVA.DAT", image);
    // Without a failing record the limit lies beyond any offset, so no read is refused.
    FailingFrom failing(disk, c.failFrom < 0 ? INT64_MAX : offsetOf(c.failFrom));
    FileServices files(failing);
    const int handle = files.openFile("KORVA.DAT", platform::kRead, platform::kDenyNone);
    DatabaseHeader header;
    ASSERT_TRUE(readDatabaseHeader(files, handle, header));
    const auto alone = findGroupingFault(files, handle, header, 1);
    // Saved at once, because the calls with more workers below use the same FileServices and set
    // its fileError again.
    const int aloneError = files.fileError;
    for (int workers : {2, 3, 8}) {
      const auto shared = findGroupingFault(files, handle, header, workers);
      ASSERT_EQ(shared.has_value(), alone.has_value()) << c.what;
      if (alone) {
        EXPECT_EQ(problemLine(*shared), problemLine(*alone)) << c.what;
      }
      // A worker may meet a read error further on than the fault that wins. That error must not be
      // left in fileError, or the caller would take the fault for a failed read.
      EXPECT_EQ(files.fileError, aloneError) << c.what;
    }
    // Works out from the case alone which comes first. A fault in block 1 with reads failing from
    // block 9 gives true; a fault in block 10 with reads failing from block 5 gives false.
    const bool faultFirst =
        !c.misplaced.empty() &&
        (c.failFrom < 0 || *std::min_element(c.misplaced.begin(), c.misplaced.end()) < c.failFrom);
    EXPECT_EQ(aloneError != 0, !faultFirst && c.failFrom >= 0) << c.what;
    // A read error also returns a value, so the result alone does not mean damage. A caller has to
    // look at fileError to tell the two apart.
    EXPECT_EQ(alone.has_value(), faultFirst || c.failFrom >= 0) << c.what;
  }
}

// Long records across the ends of the blocks and of the threads' runs: a
// run broken there is found as one pass finds it, and a sound file passes.
TEST(DatabaseCheck, ThreadsFindTheBrokenRunsOnePassFinds) {
  std::vector<TransferRecord> all;
  // Each name takes two slots, so six blocks of records make twelve blocks of slots, with first
  // slots at even numbers and continuation slots at odd ones.
  for (int64_t i = 0; i < 6 * kRecordBlock; ++i)
    all.push_back(record("B" + std::to_string(i) + " a long name of two slots", 0, 0));
  const std::string sound = databaseImage(all);
  const int64_t slots = static_cast<int64_t>((sound.size() - kHeaderSize) / kRecordSize);
  // Where the runs of 2, 3 and 8 workers, and the blocks, begin and end.
  std::vector<int64_t> edges;
  // Worker r begins at slot slots * r / workers. With twelve blocks, two workers meet at the start
  // of block 6 and three at blocks 4 and 8, while eight also meet in the middle of blocks. Some
  // edges occur twice, which only repeats a trial.
  for (int64_t workers : {2, 3, 8})
    for (int64_t r = 1; r < workers; ++r) edges.push_back(slots * r / workers);
  for (int64_t b = kRecordBlock; b < slots; b += kRecordBlock) edges.push_back(b);
  for (int64_t edge : edges) {
    // Damages the last slot before the edge, the first after it and the one following, so the
    // broken pair lies on either side of the edge or across it.
    for (int64_t at : {edge - 1, edge, edge + 1}) {
      {
        // A first slot made a continuation one, or a continuation slot lost.
        std::string image = sound;
        char* slot = image.data() + kHeaderSize + kRecordSize * at;
        // A first slot turned into a continuation follows a record that is already complete. A
        // continuation slot turned into 'Q' becomes a record of its own and leaves the slot before
        // it short.
        slot[1] = slot[1] == kLeadSlot ? kContinuationSlot : 'Q';
        test::MemoryFiles disk;
        disk.addFile("KORVA.DAT", image);
        FileServices files(disk);
        const int handle = files.openFile("KORVA.DAT", platform::kRead, platform::kDenyNone);
        DatabaseHeader header;
        ASSERT_TRUE(readDatabaseHeader(files, handle, header));
        const auto alone = findGroupingFault(files, handle, header, 1);
        ASSERT_TRUE(alone) << at;
        // A stray continuation is reported at its own slot, a missing one at the first slot before
        // it, so the record named is `at` or `at` - 1.
        EXPECT_LE(alone->record, at) << at;
        EXPECT_GE(alone->record, at - 1) << at;
        for (int workers : {2, 3, 8}) {
          const auto shared = findGroupingFault(files, handle, header, workers);
          ASSERT_TRUE(shared) << at << " " << workers;
          EXPECT_EQ(problemLine(*shared), problemLine(*alone)) << at << " " << workers;
        }
        files.closeFile(handle);
      }
    }
  }
  test::MemoryFiles disk;
  disk.addFile("KORVA.DAT", sound);
  FileServices files(disk);
  const int handle = files.openFile("KORVA.DAT", platform::kRead, platform::kDenyNone);
  DatabaseHeader header;
  ASSERT_TRUE(readDatabaseHeader(files, handle, header));
  // The undamaged file has to pass for each number of workers: a pair of slots divided between two
  // blocks or two workers is not a broken one.
  for (int workers : {1, 2, 3, 8}) EXPECT_FALSE(findGroupingFault(files, handle, header, workers));
}

TEST(DatabaseCheck, AReadErrorIsNeitherSoundNorDamage) {
  test::MemoryFiles disk;
  disk.addFile("KORVA.DAT", soundImage());
  FailingReads failing(disk);
  FileServices files(failing);
  const int handle = files.openFile("KORVA.DAT", platform::kRead, platform::kDenyNone);
  DatabaseHeader header;
  ASSERT_TRUE(readDatabaseHeader(files, handle, header));
  const auto fault = findGroupingFault(files, handle, header);
  // The failed read comes back as a value, not as "no fault", so a caller that tests only for a
  // value cannot go on as if the file were sound. fileError then says it was a read error.
  ASSERT_TRUE(fault);
  EXPECT_EQ(files.fileError, platform::kDeviceIoError);
  int reported = 0;
  const CheckSummary summary =
      checkDatabase(files, handle, [&](const DatabaseProblem&) { ++reported; });
  // checkDatabase tells the same failure in another way: it sets readFailed and passes nothing to
  // the callback, so zero reported problems mean a sound file only while readFailed is false.
  EXPECT_TRUE(summary.readFailed);
  EXPECT_EQ(reported, 0);
}

}  // namespace
}  // namespace korva
