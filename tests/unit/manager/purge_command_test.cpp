// /PURGE over a small board: conferences, path lists, directories and
// index files.
#include <gtest/gtest.h>

#include <functional>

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
  // The fields have fixed places: directories at 185 and 241, the path list at 515. Each replace
  // puts in as many characters as it takes out, so the record stays 600 long and an empty name
  // leaves blanks.
  std::string r(600, ' ');
  r.replace(515, pathList.size(), pathList);
  r.replace(185, dir1.size(), dir1);
  r.replace(241, dir2.size(), dir2);
  return r;
}

// The record length stands in the first two bytes, ahead of the records. It is a parameter of its
// own so that a test can claim a length the records do not have.
std::string conferenceFile(const std::vector<std::string>& records, int length = 600) {
  std::string f(2, '\0');
  writeInt16(f.data(), static_cast<int16_t>(length));
  for (const auto& r : records) f += r;
  return f;
}

// An index file holding the names (in 8 + 3 form), `claimed` entries in
// its header.
std::string indexFile(const std::vector<std::string>& keys, int claimed) {
  // The entry count is in the first two bytes of a 128-byte header. Each entry takes 13 bytes: 11
  // for the name without its dot, then two zero bytes.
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
                     "C:\\FILES\\A\\\r\nC:\\FILES\\B\r\n\r\n%C:\\PCB\\FILES.IDX\\\r\nC:\\NONE\r\nC:"
                     "\\FILES\\A\r\n");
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
        {test::makeRecord("1ST.ZIP"), test::makeRecord("A1.ZIP", 2, "ANN"),
         test::makeRecord("B1.ZIP", INT32_MAX),  // a count at its top stays as it is
         test::makeRecord("GONE.ZIP"), test::makeRecord("IDX1.ZIP"), test::makeRecord("LOWER.ZIP"),
         test::makeRecord("ROOT.ZIP"), test::makeRecord("SHARED.ZIP"),
         test::makeRecord("SKIP1.ZIP"), test::makeRecord("UP.ZIP")},
        h);
    tp.files.addFile("KORVA.DAT", original);
  }
  bool run(const std::string& keys = "") {
    tp.keyboard.type(keys);
    tp.waiter.at(60000, [&] { tp.keyboard.press(' '); });
    return endsProgram([&] { return runPurge(manager); });
  }
  std::string database() { return *tp.files.contents("KORVA.DAT"); }
  // The caller log's lines, trimmed, without the rows of asterisks.
  std::vector<std::string> logLines() {
    std::vector<std::string> lines;
    const std::string log = tp.files.contents("CALLER.LOG").value_or("");
    for (size_t at = 0; at < log.size();) {
      const size_t end = log.find("\r\n", at);
      const std::string line = trim(log.substr(at, end - at));
      if (!line.empty() && line[0] != '*') lines.push_back(line);
      at = end == std::string::npos ? log.size() : end + 2;
    }
    return lines;
  }

  std::string original;
};

TEST_F(PurgeCommand, KeepsTheRecordsOfFilesFoundAnywhere) {
  EXPECT_TRUE(run());
  std::string after = database();
  // SHARED.ZIP lies only in a directory of a conference whose path list was
  // read for another; SKIP1.ZIP only in a skipped conference; ROOT.ZIP only
  // where an empty location would have pointed.
  EXPECT_EQ(
      test::storedNames(after),
      (std::vector<std::string>{"1ST.ZIP", "A1.ZIP", "B1.ZIP", "IDX1.ZIP", "LOWER.ZIP", "UP.ZIP"}));
  DatabaseHeader h = DatabaseHeader::parse(after);
  EXPECT_EQ(h.classEnd[0], 1);
  EXPECT_EQ(h.classEnd[1], 2);
  EXPECT_EQ(h.classEnd[8], 3);
  EXPECT_EQ(h.classEnd[27], 6);
  EXPECT_EQ(h.logOffset, 1234);
  EXPECT_EQ(h.lastTransferDate, 6000);
  EXPECT_EQ(after.substr(144 + 48, 96), original.substr(144 + 48, 96));  // records unchanged
  EXPECT_TRUE(tp.files.contents("KORVA.BAK") == original);
  EXPECT_FALSE(tp.files.exists("KORVA.TMP"));
  // The location that is not there is named; it held nothing.
  EXPECT_EQ(logLines(),
            (std::vector<std::string>{"Location not found : C:\\NONE",
                                      "Purged: 4 of 10 records dropped (files not found)",
                                      "KORVA Database (KORVA.DAT) purged at : 03:04"}));
}

// Names as Linux boards keep them: found on disk whole and in any case,
// long records kept or dropped as a whole, a name alike in its first 12
// bytes to a file on disk dropped.
TEST_F(PurgeCommand, LongAndLowerCaseNamesAreLookedForWhole) {
  tp.files.addFile("C:\\FILES\\A\\My Long Document Name.pdf", "x");
  tp.files.addFile("C:\\FILES\\B\\linux-kernel-6.1.tar.gz", "x");
  original = test::databaseImage({test::makeRecord("a1.zip", 2),
                                  test::makeRecord("my long document name.PDF", 3),
                                  test::makeRecord("My Long Document Name 2.pdf", 4),
                                  test::makeRecord("linux-kernel-6.1.tar.gz", 5),
                                  test::makeRecord("Lower.Zip", 6), test::makeRecord("UP.ZIP", 7)});
  tp.files.addFile("KORVA.DAT", original);
  EXPECT_TRUE(run());
  const std::string after = database();
  EXPECT_EQ(test::storedNames(after),
            (std::vector<std::string>{"a1.zip", "linux-kernel-6.1.tar.gz", "Lower.Zip",
                                      "my long document name.PDF", "UP.ZIP"}));
  EXPECT_EQ(DatabaseHeader::parse(after).formatVersion, 220);
  EXPECT_EQ(after.size(), 144u + 48 * 7);
}

TEST_F(PurgeCommand, AsksBeforePurgingAndShowsItsCounts) {
  manager.switches.event = false;
  // X is no answer and the question comes again; Y starts the purge, and N declines the backup, so
  // no KORVA.BAK may appear.
  EXPECT_TRUE(run("X\rY\rN\r"));
  EXPECT_FALSE(tp.files.exists("KORVA.BAK"));
  bool counted = false, located = false;
  // The counts are gone from the screen once the program has ended, so they are looked for in all
  // the screens shown.
  for (const auto& s : display.history) {
    counted |= test::cellsText(s, 9, 5, 24) == "Different D/L Paths :  6";
    located |= test::cellsText(s, 22, 5, 18) == "Files Found    : 6";
  }
  EXPECT_TRUE(counted);
  EXPECT_TRUE(located);
  EXPECT_EQ(test::storedNames(database()).size(), 6u);
  // No at the first question, Esc there, and Esc at the second after a Yes: none of them may
  // change the database.
  for (const char* keys : {"N\r", "\x1b", "Y\r\x1b"}) {
    // The purge above has already shortened the file, so each refusal starts from the full image
    // again.
    tp.files.addFile("KORVA.DAT", original);
    EXPECT_TRUE(run(keys));
    EXPECT_TRUE(database() == original);
  }
}

TEST_F(PurgeCommand, RefusalsLeaveTheDatabase) {
  struct {
    const char* what;
    // A function and not a value, because it has to run after SetUp() has laid out the board, to
    // spoil one thing on it.
    std::function<void()> setup;
    std::string message;
  } cases[] = {
      {"no conference file", [&] { manager.host.conferenceFilePath = "C:\\PCB\\NONE"; },
       "Error: C:\\PCB\\NONE.@@@"},
      {"too many locations",
       [&] {
         std::string list;
         // 3001 different locations, one more than the limit.
         for (int i = 0; i < 3001; ++i) list += "C:\\D" + std::to_string(i) + "\r\n";
         tp.files.addFile("C:\\PCB\\DLPATH.LST", list);
       },
       "Cannot purge over 3000 physical locations"},
      {"too many path lists",
       [&] {
         std::vector<std::string> records;  // conference 2 is skipped
         // Of 1002 conferences one is skipped, which leaves 1001 different path lists, one more
         // than the limit.
         for (int i = 0; i < 1002; ++i) records.push_back(conference("C:\\L" + std::to_string(i)));
         tp.files.addFile("C:\\PCB\\CNAMES.@@@", conferenceFile(records));
         // With the fixture's 3 only the first four conferences would be read and the limit would
         // not be reached.
         manager.host.highestConference = 2000;
       },
       "Cannot purge - over 1000 different paths."},
      {"no database", [&] { tp.files.remove("KORVA.DAT"); },
       "KORVA.DAT not found.   Create with KVDBM."},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    tp.files = test::MemoryFiles{&tp.clock};
    // The new disk is empty, so the board is laid out again by hand; this also puts back the host
    // settings that the case before changed.
    SetUp();
    c.setup();
    EXPECT_TRUE(run());
    EXPECT_EQ(lastMessage(), c.message);
    // One case takes the database away, and then there is nothing to compare.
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
  EXPECT_EQ(exitStatus([&] { return runPurge(manager); }), 128 + 15);
  EXPECT_TRUE(sawWorkFile);
  EXPECT_TRUE(database() == original);
  EXPECT_FALSE(tp.files.exists("KORVA.TMP"));
  EXPECT_EQ(tp.files.openHandleCount(), 0);
  EXPECT_NE(tp.files.contents("CALLER.LOG")->find("      Ended by signal 15"), std::string::npos);
}

// A purge may only drop what it could look for: a list, index file or drive
// it could not read stops it before anything is written, with the path and
// the error.
TEST_F(PurgeCommand, APlaceThatCannotBeReadStopsBeforeWriting) {
  std::string newer = indexFile({"IDX1    ZIP"}, 1);
  newer[127] = 1;
  const struct {
    const char* what;
    std::function<void()> setup;
    std::string message;  // in the box; standard error has the reason in words
    std::string line;
    int status;
  } cases[] = {
      {"path list is a directory",
       [&] {
         tp.files.remove("C:\\PCB\\DLPATH.LST");
         tp.files.addDirectory("C:\\PCB\\DLPATH.LST");
       },
       "Error 75 : C:\\PCB\\DLPATH.LST",
       "Error 75 (permission denied): cannot read C:\\PCB\\DLPATH.LST", kExitFailed},
      {"path list on an unknown drive",
       [&] {
         tp.files.addFile("C:\\PCB\\CNAMES.@@@", conferenceFile({conference("Q:\\DLPATH.LST")}));
       },
       "Error 77 : Q:\\DLPATH.LST",
       "Error 77 (drive not in DRIVES.MAP): cannot read Q:\\DLPATH.LST", kExitFailed},
      {"location on an unknown drive",
       [&] { tp.files.addFile("C:\\PCB\\DLPATH.LST", "C:\\FILES\\A\r\nQ:\\FILES\r\n"); },
       "Error 77 : Q:\\FILES", "Error 77 (drive not in DRIVES.MAP): cannot read Q:\\FILES",
       kExitFailed},
      {"index of the newer layout", [&] { tp.files.addFile("C:\\PCB\\FILES.IDX", newer); },
       "Index file of a newer layout : C:\\PCB\\FILES.IDX",
       "Index file of a newer layout : C:\\PCB\\FILES.IDX", kExitRefused},
      {"index shorter than its header", [&] { tp.files.addFile("C:\\PCB\\FILES.IDX", "short"); },
       "Error 62 : C:\\PCB\\FILES.IDX",
       "Error 62 (file shorter than expected): cannot read C:\\PCB\\FILES.IDX", kExitFailed},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    tp.files = test::MemoryFiles{&tp.clock};
    SetUp();
    c.setup();
    tp.system.failures.clear();
    manager.run.failureLines.clear();
    EXPECT_EQ(exitStatus([&] { return runPurge(manager); }), c.status);
    EXPECT_EQ(lastMessage(), c.message.substr(0, 44));
    EXPECT_EQ(tp.system.failures, std::vector<std::string>{"kvdbm: " + c.line});
    EXPECT_TRUE(database() == original);
    EXPECT_FALSE(tp.files.exists("KORVA.TMP"));
  }
}

TEST_F(PurgeCommand, WhatIsNotThereHoldsNothingAndIsNamedInTheLog) {
  tp.files.addFile("C:\\PCB\\CNAMES.@@@",
                   conferenceFile({conference("C:\\PCB\\DLPATH.LST", "C:\\UP"),
                                   conference("C:\\PCB\\NOLIST.LST", "C:\\SHARED")}));
  tp.files.addFile("C:\\PCB\\DLPATH.LST",
                   "C:\\FILES\\A\n%C:\\PCB\\NOIDX.IDX\nC:\\FILES\\B\n%C:\\PCB\\FILES.IDX\n%\\\n");
  manager.switches.force = true;
  EXPECT_EQ(exitStatus([&] { return runPurge(manager); }), kExitDone);
  EXPECT_EQ(test::storedNames(database()),
            (std::vector<std::string>{"1ST.ZIP", "A1.ZIP", "B1.ZIP", "IDX1.ZIP", "LOWER.ZIP",
                                      "SHARED.ZIP", "UP.ZIP"}));
  const std::vector<std::string> lines = logLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Path list not found : C:\\PCB\\NOLIST.LST");
  EXPECT_EQ(lines[1], "Index file not found : C:\\PCB\\NOIDX.IDX");
  EXPECT_EQ(lines[2], "Purged: 3 of 10 records dropped (files not found)");
}

// More than the limit of the records dropped (half, or KORVA_PURGE_LIMIT
// percent): the purge stops before writing, says how many and why, and
// /FORCE confirms.
TEST_F(PurgeCommand, TheSafetyLimit) {
  const struct {
    const char* what;
    int gone;           // files removed from disk beyond the fixture's 4 of 10
    const char* limit;  // KORVA_PURGE_LIMIT, nullptr: unset
    bool force;
    bool stops;
  } cases[] = {
      {"exactly half", 1, nullptr, false, false},
      {"more than half", 2, nullptr, false, true},
      {"more than half, confirmed", 2, nullptr, true, false},
      {"a lower limit", 0, "30", false, true},
      {"no limit", 2, "100", false, false},
      {"a limit that is no number", 2, "70%", false, true},
      {"a limit of none dropped", 0, "0", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tp.files = test::MemoryFiles{&tp.clock};
    SetUp();
    if (c.gone >= 1) tp.files.remove("C:\\UP\\UP.ZIP");
    if (c.gone >= 2) tp.files.remove("C:\\FILES\\B\\B1.ZIP");
    tp.system.env.erase("KORVA_PURGE_LIMIT");
    if (c.limit != nullptr) tp.system.env["KORVA_PURGE_LIMIT"] = c.limit;
    manager.switches.force = c.force;
    tp.system.failures.clear();
    manager.run.failureLines.clear();
    const int status = exitStatus([&] { return runPurge(manager); });
    if (c.stops) {
      const int dropped = 4 + c.gone;
      const std::string limit =
          c.limit != nullptr && std::string(c.limit) != "70%" ? c.limit : "50";
      const std::string stopped =
          "Stopped: " + std::to_string(dropped) + " of 10 files not found (>" + limit + "%)";
      EXPECT_EQ(status, kExitSafetyStop);
      EXPECT_TRUE(database() == original);
      EXPECT_FALSE(tp.files.exists("KORVA.TMP"));
      EXPECT_EQ(lastMessage(), stopped);
      ASSERT_EQ(tp.system.failures.size(), 1u);
      EXPECT_EQ(tp.system.failures[0].find("kvdbm: " + stopped + "; nothing was purged."), 0u);
      EXPECT_NE(tp.system.failures[0].find("kvdbm /PURGE /FORCE"), std::string::npos);
      const std::vector<std::string> lines = logLines();
      ASSERT_GE(lines.size(), 2u);
      EXPECT_EQ(lines[lines.size() - 2], stopped);
      EXPECT_EQ(lines.back(), "Nothing purged; kvdbm /PURGE /FORCE confirms");
    } else {
      EXPECT_EQ(status, kExitDone);
      EXPECT_EQ(test::storedNames(database()).size(), 6u - c.gone);
    }
  }
}

TEST_F(PurgeCommand, ShortConferenceFileAndEveryRecordGone) {
  // The record length claims more than the file holds, and no location
  // holds any file of the database.
  tp.files.addFile("C:\\PCB\\CNAMES.@@@",
                   conferenceFile({conference("C:\\PCB\\EMPTY.LST").substr(0, 300)}, 4000));
  // The host claims 51 conferences where the file holds half a record. What is not there must end
  // the reading without an error.
  manager.host.highestConference = 50;
  manager.switches.force = true;  // the sysop confirms that every file is gone
  EXPECT_TRUE(run());
  std::string after = database();
  // Just the header is left: a database without records is still a valid file with its dates.
  ASSERT_EQ(after.size(), 144u);
  DatabaseHeader h = DatabaseHeader::parse(after);
  EXPECT_EQ(h.classEnd[27], 0);
  EXPECT_EQ(h.firstTransferDate, 5000);
}

}  // namespace
}  // namespace korva::manager
