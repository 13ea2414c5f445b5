// /PURGE over a small board: conferences, path lists, directories and
// index files.
#include <gtest/gtest.h>

#include "common/database_fixture.h"
#include "common/little_endian.h"
#include "manager/commands.h"
#include "manager/manager_fixture.h"

namespace korva::manager {
namespace {

// A conference record of 600 bytes with the path list file and two
// directories at their positions.
std::string conference(const std::string& pathList, const std::string& dir1 = "",
                       const std::string& dir2 = "") {
  std::string r(600, ' ');
  r.replace(515, pathList.size(), pathList);
  r.replace(185, dir1.size(), dir1);
  r.replace(241, dir2.size(), dir2);
  return r;
}

std::string conferenceFile(const std::vector<std::string>& records, int length = 600) {
  std::string f(2, '\0');
  writeInt16(f.data(), static_cast<int16_t>(length));
  for (const auto& r : records) f += r;
  return f;
}

// An index file holding the names (in 8 + 3 form), `claimed` entries in
// its header.
std::string indexFile(const std::vector<std::string>& keys, int claimed) {
  std::string f(128, '\0');
  writeInt16(f.data(), static_cast<int16_t>(claimed));
  for (const auto& k : keys) f += k + std::string(2, '\0');
  return f;
}

class PurgeCommand : public test::ManagerTest {
 protected:
  void SetUp() override {
    manager.switches.event = true;
    manager.host.conferenceFilePath = "C:\\PCB\\CNAMES";
    manager.host.highestConference = 3;
    manager.host.callerLogPath = "CALLER.LOG";
    manager.config.purgeSkipConferences = "2";
    tp.files.addFile("CALLER.LOG", "");
    tp.clock.setTime(3, 4, 0);
    tp.files.addFile("C:\\PCB\\CNAMES.@@@",
                     conferenceFile({conference("C:\\PCB\\DLPATH.LST", "C:\\UP"),
                                     conference("C:\\PCB\\DLPATH.LST", "C:\\SHARED"),
                                     conference("C:\\PCB\\SKIP.LST"), conference("", "")}));
    tp.files.addFile("C:\\PCB\\DLPATH.LST",
                     "C:\\FILES\\A\\\r\nC:\\FILES\\B\r\n\r\n%C:\\PCB\\FILES.IDX\\\r\nC:\\NONE\r\nC:\\FILES\\A\r\n");
    tp.files.addFile("C:\\PCB\\SKIP.LST", "C:\\FILES\\SKIP\r\n");
    tp.files.addFile("C:\\FILES\\A\\A1.ZIP", "x");
    tp.files.addFile("C:\\FILES\\A\\lower.zip", "x");
    tp.files.addFile("C:\\FILES\\B\\B1.ZIP", "x");
    tp.files.addFile("C:\\UP\\UP.ZIP", "x");
    tp.files.addFile("C:\\SHARED\\SHARED.ZIP", "x");
    tp.files.addFile("C:\\FILES\\SKIP\\SKIP1.ZIP", "x");
    tp.files.addFile("\\ROOT.ZIP", "x");  // the root of the current drive
    // More entries claimed than the file holds.
    tp.files.addFile("C:\\PCB\\FILES.IDX", indexFile({"1ST     ZIP", "IDX1    ZIP"}, 9));
    DatabaseHeader h;
    h.firstTransferDate = 5000;
    h.lastTransferDate = 6000;
    h.logOffset = 1234;
    original = test::databaseImage(
        {test::makeRecord("1ST.ZIP"), test::makeRecord("A1.ZIP", 2, "ANN"), test::makeRecord("B1.ZIP"),
         test::makeRecord("GONE.ZIP"), test::makeRecord("IDX1.ZIP"), test::makeRecord("LOWER.ZIP"),
         test::makeRecord("ROOT.ZIP"), test::makeRecord("SHARED.ZIP"), test::makeRecord("SKIP1.ZIP"),
         test::makeRecord("UP.ZIP")},
        h);
    tp.files.addFile("KORVA.DAT", original);
  }
  bool run(const std::string& keys = "") {
    tp.keyboard.type(keys);
    tp.waiter.at(60000, [&] { tp.keyboard.press(' '); });
    return endsProgram([&] { runPurge(manager); });
  }
  std::string database() { return *tp.files.contents("KORVA.DAT"); }

  std::string original;
};

TEST_F(PurgeCommand, KeepsTheRecordsOfFilesFoundAnywhere) {
  EXPECT_TRUE(run());
  std::string after = database();
  // SHARED.ZIP lies only in a directory of a conference whose path list was
  // read for another; SKIP1.ZIP only in a skipped conference; ROOT.ZIP only
  // where an empty location would have pointed.
  EXPECT_EQ(test::storedNames(after),
            (std::vector<std::string>{"1ST.ZIP", "A1.ZIP", "B1.ZIP", "IDX1.ZIP", "LOWER.ZIP", "UP.ZIP"}));
  DatabaseHeader h = DatabaseHeader::parse(after);
  EXPECT_EQ(h.classEnd[0], 1);
  EXPECT_EQ(h.classEnd[1], 2);
  EXPECT_EQ(h.classEnd[8], 3);
  EXPECT_EQ(h.classEnd[27], 6);
  EXPECT_EQ(h.logOffset, 1234);
  EXPECT_EQ(h.lastTransferDate, 6000);
  EXPECT_EQ(after.substr(144 + 48, 48), original.substr(144 + 48, 48));  // records unchanged
  EXPECT_TRUE(tp.files.contents("KORVA.BAK") == original);
  EXPECT_FALSE(tp.files.exists("KORVA.TMP"));
  EXPECT_EQ(tp.files.contents("CALLER.LOG")->substr(0, 50),
            "      KORVA Database (KORVA.DAT) purged at : 03:04");
}

TEST_F(PurgeCommand, AsksBeforePurgingAndShowsItsCounts) {
  manager.switches.event = false;
  EXPECT_TRUE(run("X\rY\rN\r"));
  EXPECT_FALSE(tp.files.exists("KORVA.BAK"));
  bool counted = false, located = false;
  for (const auto& s : display.history) {
    counted |= test::cellsText(s, 9, 5, 24) == "Different D/L Paths :  6";
    located |= test::cellsText(s, 22, 5, 18) == "Files Found    : 6";
  }
  EXPECT_TRUE(counted);
  EXPECT_TRUE(located);
  EXPECT_EQ(test::storedNames(database()).size(), 6u);
  for (const char* keys : {"N\r", "\x1b", "Y\r\x1b"}) {
    tp.files.addFile("KORVA.DAT", original);
    EXPECT_TRUE(run(keys));
    EXPECT_TRUE(database() == original);
  }
}

TEST_F(PurgeCommand, RefusalsLeaveTheDatabase) {
  struct {
    const char* what;
    std::function<void()> setup;
    std::string message;
  } cases[] = {
      {"no conference file", [&] { manager.host.conferenceFilePath = "C:\\PCB\\NONE"; },
       "Error: C:\\PCB\\NONE.@@@"},
      {"too many locations",
       [&] {
         std::string list;
         for (int i = 0; i < 3001; ++i) list += "C:\\D" + std::to_string(i) + "\r\n";
         tp.files.addFile("C:\\PCB\\DLPATH.LST", list);
       },
       "Cannot purge over 3000 physical locations"},
      {"too many path lists",
       [&] {
         std::vector<std::string> records;  // conference 2 is skipped
         for (int i = 0; i < 1002; ++i) records.push_back(conference("C:\\L" + std::to_string(i)));
         tp.files.addFile("C:\\PCB\\CNAMES.@@@", conferenceFile(records));
         manager.host.highestConference = 2000;
       },
       "Cannot purge - over 1000 different paths."},
      {"no database", [&] { tp.files.remove("KORVA.DAT"); },
       "KORVA.DAT not found.   Create with KVDBM."},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    tp.files = test::MemoryFiles{&tp.clock};
    SetUp();
    c.setup();
    EXPECT_TRUE(run());
    EXPECT_EQ(lastMessage(), c.message);
    if (tp.files.exists("KORVA.DAT")) {
      EXPECT_TRUE(database() == original);
    }
    EXPECT_FALSE(tp.files.exists("KORVA.TMP"));
  }
}

// A stop signal while the new database is being written: the work file goes,
// KORVA.DAT stays as it was, and the caller log says why the run ended.
TEST_F(PurgeCommand, AStopSignalDuringTheRewriteLeavesTheOldDatabase) {
  std::vector<TransferRecord> records;
  for (int i = 0; i < 1000; ++i) records.push_back(test::makeRecord("A1" + std::to_string(i)));
  original = test::databaseImage(records, DatabaseHeader{});
  tp.files.addFile("KORVA.DAT", original);
  bool sawWorkFile = false;
  stops.when = [&] {
    sawWorkFile |= tp.files.exists("KORVA.TMP");
    return sawWorkFile ? 15 : 0;
  };
  EXPECT_EQ(exitStatus([&] { runPurge(manager); }), 128 + 15);
  EXPECT_TRUE(sawWorkFile);
  EXPECT_TRUE(database() == original);
  EXPECT_FALSE(tp.files.exists("KORVA.TMP"));
  EXPECT_EQ(tp.files.openHandleCount(), 0);
  EXPECT_NE(tp.files.contents("CALLER.LOG")->find("      Ended by signal 15"), std::string::npos);
}

TEST_F(PurgeCommand, ShortConferenceFileAndEveryRecordGone) {
  // The record length claims more than the file holds, and no location
  // holds any file of the database.
  tp.files.addFile("C:\\PCB\\CNAMES.@@@", conferenceFile({conference("C:\\PCB\\EMPTY.LST").substr(0, 300)}, 4000));
  manager.host.highestConference = 50;
  EXPECT_TRUE(run());
  std::string after = database();
  ASSERT_EQ(after.size(), 144u);
  DatabaseHeader h = DatabaseHeader::parse(after);
  EXPECT_EQ(h.classEnd[27], 0);
  EXPECT_EQ(h.firstTransferDate, 5000);
}

}  // namespace
}  // namespace korva::manager
