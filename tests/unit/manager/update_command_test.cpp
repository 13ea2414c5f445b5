// /UPDATE as the sysop runs it: the questions, the screen and the messages.
#include <gtest/gtest.h>

#include "common/database_fixture.h"
#include "manager/commands.h"
#include "manager/manager_fixture.h"

namespace korva::manager {
namespace {

// Each line is 36 bytes with its CR LF, which makes the 72 bytes that the counters test expects.
// Both name A.ZIP, so they count as one file.
const std::string kLog =
    "(U),ANN,12-01-26,10:00,A.ZIP,Z,0,1\r\n(D),BOB,12-02-26,11:30,A.ZIP,Z,0,1\r\n";

// Drives runUpdate with typed keys, a set clock and files in memory. A test calls store() first if
// a database is to exist, then run(), and afterwards looks at the files and at the screens the
// display kept.
class UpdateCommand : public test::ManagerTest {
 protected:
  void SetUp() override {
    manager.config.databaseType = 3;
    manager.config.managerLogPath = "C:\\KV\\DOWNLOAD.TXT";
    manager.host.hostBoardName = "BOARD";
    manager.host.callerLogPath = "CALLER.LOG";
    tp.files.addFile("CALLER.LOG", "");
    tp.files.addFile("C:\\KV\\DOWNLOAD.TXT", kLog);
    // Later than both dates in kLog, so its lines count; 14:05 comes back in the screen and caller
    // log checks.
    tp.clock.set({2027, 1, 5, 14, 5, 30});
  }
  void store() {
    // Kept in `original` so that a test can tell byte for byte whether the database or its backup
    // holds the old contents.
    original = test::databaseImage({test::makeRecord("B.ZIP", 3, "OLD")});
    tp.files.addFile("KORVA.DAT", original);
  }
  bool run(const std::string& keys) {
    tp.keyboard.type(keys);
    // Comes long after the typed keys, so a test can look at the closing screen with an earlier
    // hook and press the key itself, as the counters test does at 1000.
    tp.waiter.at(60000, [&] { tp.keyboard.press(' '); });  // at the closing key wait
    return endsProgram([&] { return runUpdate(manager); });
  }
  bool shown(int row, int col, const std::string& text) const {
    // Searches all the kept screens, not just the last, since later output may have replaced a
    // question. The text must start at exactly this row and column.
    for (const auto& screen : display.history)
      if (test::cellsText(screen, row, col, static_cast<int>(text.size())) == text) return true;
    return false;
  }
  // Needs KORVA.DAT to exist, because the optional is dereferenced without a test.
  std::vector<std::string> names() { return test::storedNames(*tp.files.contents("KORVA.DAT")); }

  std::string original;
};

TEST_F(UpdateCommand, AsksAboutAnExistingDatabaseAndItsBackup) {
  store();
  // "X" asks again; "N" to the backup; Enter takes the offered log path.
  EXPECT_TRUE(run("X\rY\rN\r\r"));
  EXPECT_TRUE(shown(1, 19, " [ Create or Update Database (KORVA.DAT) ] "));
  EXPECT_TRUE(shown(6, 5, "Do you wish to update KORVA.DAT (Y/N)? X"));
  EXPECT_TRUE(shown(8, 5, "Do you wish to backup KORVA.DAT (Y/N)? N"));
  // The 18 characters of the path and 23 blanks cover 41 cells, so anything left standing behind
  // the path would fail the match.
  EXPECT_TRUE(
      shown(10, 5, "Loc\\Name of DOWNLOAD.TXT? C:\\KV\\DOWNLOAD.TXT" + std::string(23, ' ')));
  EXPECT_EQ(names(), (std::vector<std::string>{"A.ZIP", "B.ZIP"}));
  EXPECT_FALSE(tp.files.exists("KORVA.BAK"));
  EXPECT_FALSE(tp.files.exists("KORVA.DBM"));
}

TEST_F(UpdateCommand, ShowsItsCountersAndWaitsForAKey) {
  store();
  // Runs while the closing screen waits, ahead of the key that run() sets for 60000. Start and
  // finish time agree because the test clock stands still during the work.
  tp.waiter.at(1000, [&] {
    EXPECT_EQ(screenText(5, 5, 18), "Lines Processed: 2");
    EXPECT_EQ(screenText(7, 5, 63),
              "Files This Pass: 1         (1000 different file names = 1 pass)");
    EXPECT_EQ(screenText(9, 5, 43), "Bytes Processed: 72        (72 bytes total)");
    EXPECT_EQ(screenText(11, 5, 25), "This Xfer Date : 12-02-26");
    EXPECT_EQ(screenText(21, 5, 20), "Start Time: 14:05:30");
    EXPECT_EQ(screenText(21, 41, 22), "Finish Time:  14:05:30");
    EXPECT_EQ(screenText(23, 26, 27), " Press any key to continue ");
    EXPECT_EQ(screenText(13, 5, 1), "\xC4");
    tp.keyboard.press(' ');
  });
  EXPECT_TRUE(run("Y\rY\r\r"));
  EXPECT_TRUE(tp.files.contents("KORVA.BAK") == original);
}

TEST_F(UpdateCommand, CreatesAMissingDatabaseAfterTwoQuestions) {
  // No store() here, so the first Y creates the database and the second confirms it; the log path
  // is typed in full.
  EXPECT_TRUE(run("Y\rY\rC:\\KV\\DOWNLOAD.TXT\r"));
  EXPECT_TRUE(shown(6, 5, "KORVA.DAT not found... Create it now (Y/N)? Y"));
  EXPECT_TRUE(
      shown(8, 5, "This reads the whole of DOWNLOAD.TXT once, showing how far it has got."));
  EXPECT_TRUE(shown(10, 5, "Are you sure you wish to proceed (Y/N)? Y"));
  EXPECT_TRUE(shown(13, 5, "Loc\\Name of DOWNLOAD.TXT? C:\\KV\\DOWNLOAD.TXT"));
  EXPECT_EQ(names(), (std::vector<std::string>{"A.ZIP"}));
}

TEST_F(UpdateCommand, EndsWithoutChangesOnEscOrN) {
  // Esc at the first question, N at the first question, and Esc at the second after a Y to the
  // first.
  for (const char* keys : {"\x1b", "N\r", "Y\r\x1b"}) {
    SCOPED_TRACE(keys);
    // A fresh disk for each round, so that nothing an earlier round left can hide a change.
    tp.files = test::MemoryFiles{&tp.clock};
    tp.files.addFile("C:\\KV\\DOWNLOAD.TXT", kLog);
    store();
    EXPECT_TRUE(run(keys));
    EXPECT_TRUE(tp.files.contents("KORVA.DAT") == original);
    EXPECT_EQ(tp.files.openHandleCount(), 0);
  }
}

TEST_F(UpdateCommand, UnderEventLogsTheEnd) {
  manager.switches.event = true;
  store();
  EXPECT_TRUE(run(""));
  std::string logged = *tp.files.contents("CALLER.LOG");
  // CALLER.LOG starts empty, so the entry begins at offset 0; its first 50 characters end with the
  // minutes, and what follows is not compared.
  EXPECT_EQ(logged.substr(0, 50), "      KORVA Database (KORVA.DAT) updated at: 14:05");
  EXPECT_EQ(names(), (std::vector<std::string>{"A.ZIP", "B.ZIP"}));
}

TEST_F(UpdateCommand, UnderEventNamesLinesDatedAhead) {
  manager.switches.event = true;
  std::string text = kLog + "(D),BOB,01-01-60,10:00,FUTURE.ZIP,Z,0,1\r\n";
  // With the 2060 line these make 26 lines ahead of the clock's 01-05-27. The caller log names 20
  // of them and sums up the rest as "6 more lines".
  for (int n = 0; n < 25; ++n) text += "(D),BOB,01-08-27,10:00,AHEAD.ZIP,Z,0,1\r\n";
  tp.files.addFile("C:\\KV\\DOWNLOAD.TXT", text);
  EXPECT_TRUE(run(""));
  std::string logged = *tp.files.contents("CALLER.LOG");
  EXPECT_NE(logged.find("      Not counted, dated ahead: 01-01-60 FUTURE.ZIP"), std::string::npos);
  EXPECT_NE(logged.find("      Not counted, dated ahead: 01-08-27 AHEAD.ZIP"), std::string::npos);
  EXPECT_NE(logged.find("      Not counted, dated ahead: 6 more lines"), std::string::npos);
  EXPECT_NE(logged.find("      KORVA Database (KORVA.DAT) updated at: 14:05"), std::string::npos);
  EXPECT_EQ(names(), (std::vector<std::string>{"A.ZIP"}));
}

// A stop signal while the log is read or while the new database is written:
// the run ends with 128 + n at the next step of the loop in hand, the work
// file goes, KORVA.DAT stays as it was, and the caller log says why.
TEST_F(UpdateCommand, AStopSignalDuringTheReadOrTheRewriteLeavesTheOldDatabase) {
  const struct {
    const char* what;
    bool inRewrite;  // the signal comes once the work file is there
  } cases[] = {{"during the read", false}, {"during the rewrite", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the run before left in the manager; the caller log is emptied below for the same
    // reason, so that the signal entry found belongs to this round.
    manager.run = {};
    manager.switches.event = true;
    store();
    tp.files.addFile("CALLER.LOG", "");
    bool sawWorkFile = false;
    // Asked repeatedly during the run; 0 means no signal. The read case gives 15 at the first
    // call, the rewrite case only once KORVA.TMP has been seen.
    stops.when = [&] {
      sawWorkFile |= tp.files.exists("KORVA.TMP");
      return !c.inRewrite || sawWorkFile ? 15 : 0;
    };
    EXPECT_EQ(exitStatus([&] { return runUpdate(manager); }), 128 + 15);
    EXPECT_EQ(sawWorkFile, c.inRewrite);  // stopped in the read: no work file was begun
    EXPECT_TRUE(*tp.files.contents("KORVA.DAT") == original);
    EXPECT_FALSE(tp.files.exists("KORVA.TMP"));
    EXPECT_EQ(tp.files.openHandleCount(), 0);
    EXPECT_NE(tp.files.contents("CALLER.LOG")->find("      Ended by signal 15"), std::string::npos);
    // The lambda holds references to `c` and `sawWorkFile`, which end with this round, so it must
    // not stay set.
    stops.when = nullptr;
  }
}

// Each refusal must give its own message and leave KORVA.DAT unchanged, with no work file behind.
// The event switch keeps questions out of the way.
TEST_F(UpdateCommand, Refusals) {
  manager.switches.event = true;
  const struct {
    const char* what;
    int setup;  // 0 no log, 1 little disk space, 2 old version
    std::string message;
  } cases[] = {
      {"no log", 0, "Error 53 : C:\\KV\\NONE.TXT"},
      {"disk space", 1, "Insufficient disk space to process KORVA.DAT"},
      {"old beta", 2, "KORVA.DAT is from OLD BETA - Contact VESK."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tp.files = test::MemoryFiles{&tp.clock};
    tp.files.addFile("C:\\KV\\DOWNLOAD.TXT", kLog);
    DatabaseHeader h;
    if (c.setup == 2) h.formatVersion = 9889;
    original = test::databaseImage({test::makeRecord("B.ZIP", 3, "OLD")}, h);
    tp.files.addFile("KORVA.DAT", original);
    // NONE.TXT is never added to the disk, so opening the log fails and the message carries the
    // configured path.
    manager.config.managerLogPath = c.setup == 0 ? "C:\\KV\\NONE.TXT" : "C:\\KV\\DOWNLOAD.TXT";
    // Set once the files are in place, so the limit meets the update and not the setup.
    if (c.setup == 1) tp.files.setDiskCapacity(3 * static_cast<int64_t>(original.size()));
    EXPECT_TRUE(run(""));
    EXPECT_EQ(lastMessage(), c.message);
    EXPECT_TRUE(tp.files.contents("KORVA.DAT") == original);
    EXPECT_FALSE(tp.files.exists("KORVA.TMP"));
  }
}

}  // namespace
}  // namespace korva::manager
