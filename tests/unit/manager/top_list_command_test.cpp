// /TOP as the sysop runs it: TOPDL from KORVA.DAT, TOPTMP and BLOCK.DAT.
#include <gtest/gtest.h>

#include <cstdio>

#include "common/database_fixture.h"
#include "manager/commands.h"
#include "manager/manager_fixture.h"

namespace korva::manager {
namespace {

// Drives runTop() over files held in memory and reads back the list, the caller log and the
// screens it leaves. SetUp() stores five records and a block pattern; with the configured minimum
// of 2, C.ZIP, E.ZIP and A.ZIP remain. A test then adds its TOPTMP template and sets the event
// switch when no question is to be asked. run() types the answers and tells whether the program
// ended; tests that need the exit status call runTop() through exitStatus() instead.
class TopCommand : public test::ManagerTest {
 protected:
  void SetUp() override {
    manager.config.topMinimumDownloads = 2;
    manager.host.callerLogPath = "CALLER.LOG";
    tp.files.addFile("CALLER.LOG", "");
    tp.clock.setTime(9, 7, 0);
    // C.ZIP and E.ZIP tie at 7, so the one stored first ranks first. D.ZIP, with 1, falls below
    // the minimum.
    tp.files.addFile(
        "KORVA.DAT",
        test::databaseImage({test::makeRecord("A.ZIP", 3, "ANN"),
                             test::makeRecord("B.GIF", 50, "BOB"), test::makeRecord("C.ZIP", 7),
                             test::makeRecord("D.ZIP", 1), test::makeRecord("E.ZIP", 7, "EVE")}));
    // Takes out B.GIF, which would lead the list with 50. The pattern is in lower case, so the
    // match has to ignore case.
    tp.files.addFile("BLOCK.DAT", "*.gif\r\n");
  }
  bool run(const std::string& keys) {
    tp.keyboard.type(keys);
    // A late key press ends a wait for a key that the typed answers leave open.
    tp.waiter.at(60000, [&] { tp.keyboard.press(' '); });
    return endsProgram([&] { return runTop(manager); });
  }
  bool shown(int row, int col, const std::string& text) const {
    // Searches the whole history, so text that a later screen replaced is still found.
    for (const auto& screen : display.history)
      if (test::cellsText(screen, row, col, static_cast<int>(text.size())) == text) return true;
    return false;
  }
  std::string list() { return tp.files.contents("TOPDL").value_or("<none>"); }
};

TEST_F(TopCommand, WritesTheListUnderEvent) {
  manager.switches.event = true;
  // The macro starts after 300 characters and still has to be expanded.
  std::string longLine = std::string(300, '=') + "@DL01@";
  tp.files.addFile("TOPTMP",
                   "Top\r\n@FILENAME01@ @DL01@ @WHOUP01@\r\n@FILENAME02@ @DL02@ @WHOUP02@\r\n"
                   "@FILENAME03@|@DL03@|@UPDT03@\r\n" +
                       longLine + "\r\nlast");
  EXPECT_TRUE(run(""));
  // Names fill 12 columns, counts 6 from the right and uploaders 25. The template's last line has
  // no line end, yet the list closes it with CR LF.
  EXPECT_EQ(list(),
            "Top\r\n"
            "C.ZIP             7 Unavailable              \r\n"
            "E.ZIP             7 EVE                      \r\n"
            "A.ZIP       |     3|Unavail.\r\n" +
                std::string(300, '=') + "     7\r\nlast\r\n");
  EXPECT_EQ(tp.files.contents("CALLER.LOG")->substr(0, 50),
            "      KORVA Top D/L file (TOPDL) updated at: 09:07");
  EXPECT_FALSE(tp.files.exists("KORVA.DBM"));
}

// A template written by Linux tools gives the list its CR LF twin gives; the
// list keeps CR LF. A line without end is cut and the next line follows.
TEST_F(TopCommand, LineEndsOfTheTemplateAndItsLongLines) {
  manager.switches.event = true;
  const std::string crlf = "Top\r\n@FILENAME01@ @DL01@\r\n\r\nlast";
  tp.files.addFile("TOPTMP", crlf);
  EXPECT_TRUE(run(""));
  const std::string expected = list();
  EXPECT_EQ(expected, "Top\r\nC.ZIP             7\r\n\r\nlast\r\n");
  // This twin ends its last line and the first does not; equal lists show that the end is added
  // once and makes no extra blank line.
  tp.files.addFile("TOPTMP", "Top\n@FILENAME01@ @DL01@\n\nlast\n");
  EXPECT_TRUE(run(""));
  EXPECT_EQ(list(), expected);

  // The cut falls at 65,536 characters, so the macro after the 200,000th is dropped with the rest
  // of its line.
  tp.files.addFile("TOPTMP", std::string(200'000, '=') + "@DL01@\r\nnext\r\n");
  EXPECT_TRUE(run(""));
  EXPECT_EQ(list(), std::string(64 * 1024, '=') + "\r\nnext\r\n");
}

// Callers read TOPDL at any moment: a list that cannot be written whole
// leaves the old one, and no work file stays behind.
TEST_F(TopCommand, AListThatCannotBeWrittenLeavesTheOldOne) {
  manager.switches.event = true;
  tp.files.addFile("TOPDL", "old list");
  std::string layout;
  // Each line expands to 12 + 1 + 6 + 1 + 25 characters and CR LF, 47 bytes; 2000 of them make
  // 94,000, far over the capacity set below.
  for (int i = 0; i < 2000; ++i) layout += "@FILENAME01@ @DL01@ @WHOUP01@\r\n";
  tp.files.addFile("TOPTMP", layout);
  tp.files.setDiskCapacity(20'000);
  EXPECT_EQ(exitStatus([&] {
              tp.waiter.at(60000, [&] { tp.keyboard.press(' '); });
              return runTop(manager);
            }),
            kExitFailed);
  EXPECT_EQ(lastMessage(), "Error 61 : TOPDL");
  EXPECT_EQ(list(), "old list");
  EXPECT_FALSE(tp.files.exists("TOPDL.TMP"));
  EXPECT_EQ(tp.files.openHandleCount(), 0);
}

TEST_F(TopCommand, AsksForTheMinimum) {
  tp.files.addFile("TOPTMP", "@FILENAME01@@FILENAME02@@FILENAME03@\r\n");
  // Refused answers ask again.
  EXPECT_TRUE(run("0\rX\r5\r"));
  EXPECT_TRUE(
      shown(6, 5, "Enter the minimum number of downloads to qualify for TOPDL profile? 2  "));
  // The answer 5 replaces the configured 2: A.ZIP, with 3 downloads, drops out and the third name
  // becomes 12 blanks.
  EXPECT_EQ(list(), "C.ZIP       E.ZIP                   \r\n");
  // B.GIF is blocked and D.ZIP is below the minimum, but both count as processed.
  EXPECT_TRUE(shown(8, 5, "Files Processed: 5         (5 files in KORVA.DAT)"));
  EXPECT_TRUE(shown(12, 3, "\xAF Creating File  : TOPDL"));
}

TEST_F(TopCommand, ReadsALargeDatabaseInFileOrder) {
  // Ties across the boundaries of the blocks and of the runs that threads
  // read go to the record stored first; the best record is the last one. A
  // record outside its class in a later run is refused like one in the
  // first.
  for (const int processors : {1, 3}) {
    for (const bool damaged : {false, true}) {
      SCOPED_TRACE(std::to_string(processors) + (damaged ? " processors, damaged" : " processors"));
      std::vector<TransferRecord> records;
      for (int n = 0; n < 50000; ++n) {
        // The name takes exactly 12 characters, and the array has one more for the closing null.
        char name[13];
        std::snprintf(name, sizeof name, "F%07d.ZIP", n);
        const bool tied = n == 21844 || n == 21845 || n == 24999 || n == 25000;
        // Counts are 12 for the last record, 9 for the four tied ones and at most 4 for the
        // others, so the first five places are known.
        records.push_back(test::makeRecord(name, tied ? 9 : n == 49999 ? 12 : n % 5));
      }
      std::string image = test::databaseImage(records);
      // Changes the first letter of record 40000 from F to A, in the second half of the file,
      // while the class ends in the header stay as they were.
      if (damaged) image.replace(kHeaderSize + 40000 * kRecordSize, 1, "A");
      tp.files.addFile("KORVA.DAT", image);
      tp.files.addFile("TOPTMP", "@FILENAME01@ @FILENAME02@ @FILENAME03@ @FILENAME04@\r\n");
      // Stored anew in each pass, or the list of the pass before would still be there when a
      // refusal is checked.
      tp.files.addFile("TOPDL", "old list");
      tp.system.processors = processors;
      manager.switches.event = true;
      if (damaged) {
        EXPECT_EQ(exitStatus([&] { return runTop(manager); }), kExitRefused);
        EXPECT_EQ(list(), "old list");
        continue;
      }
      EXPECT_TRUE(run(""));
      // F0025000.ZIP has 9 downloads too but comes fifth, and the template shows four places.
      EXPECT_EQ(list(), "F0049999.ZIP F0021844.ZIP F0021845.ZIP F0024999.ZIP\r\n");
      EXPECT_TRUE(shown(8, 5, "Files Processed: 50000     (50000 files in KORVA.DAT)"));
    }
  }
}

TEST_F(TopCommand, ADamagedDatabaseIsRefusedBeforeTheQuestion) {
  // B.GIF stands where classEnd puts class 'A'.
  DatabaseHeader header;
  // The ends are running totals: class 0 is empty, class 'A' holds the first record and the next
  // class the second. The two records below are stored the other way round.
  header.classEnd.fill(2);
  header.classEnd[0] = 0;
  header.classEnd[1] = 1;
  tp.files.addFile("KORVA.DAT", header.serialize() + test::makeRecord("B.GIF", 5).serialize() +
                                    test::makeRecord("A.ZIP", 3).serialize());
  tp.files.addFile("TOPTMP", "@FILENAME01@\r\n");
  tp.files.addFile("TOPDL", "old list");
  EXPECT_EQ(exitStatus([&] { return runTop(manager); }), kExitRefused);
  EXPECT_EQ(lastMessage(), "KORVA.DAT is damaged - see kvdbm /CHECK");
  // The event switch is off, so a run that got past the check would have asked.
  EXPECT_FALSE(shown(6, 5, "Enter the minimum"));
  EXPECT_EQ(list(), "old list");
}

TEST_F(TopCommand, Refusals) {
  manager.switches.event = true;
  EXPECT_TRUE(run(""));
  EXPECT_EQ(lastMessage(), "TOPTMP file not found.");
  // Starts from empty files, so that this time the template is there and the database is not.
  tp.files = test::MemoryFiles{&tp.clock};
  tp.files.addFile("TOPTMP", "x\r\n");
  tp.files.addFile("TOPDL", "old list");
  EXPECT_TRUE(run(""));
  EXPECT_EQ(lastMessage(), "KORVA.DAT not found.   Create with KVDBM.");
  EXPECT_EQ(list(), "old list");
}

}  // namespace
}  // namespace korva::manager
