/*
 * Tests the change of the first transfer date in KORVA.DAT, from the parsing of a typed answer to
 * the bytes written. The first tests call the date conversions directly; the NewDate ones store a
 * database, feed keys or a stop signal to runNewDate and compare the file with the image kept in
 * original. Keys can be queued before the run or pressed by waiter callbacks while it waits. Tests
 * that loop over cases replace the in-memory files in each round, so nothing stored by one case
 * reaches the next.
 */
#include "manager/new_date.h"

#include <gtest/gtest.h>

#include "common/database_fixture.h"
#include "manager/commands.h"
#include "manager/keys.h"
#include "manager/manager_fixture.h"

namespace korva::manager {
namespace {

// Day 1 is 01-01-80. For 01-01-94, 14 years of 365 days plus the leap days of 1980, 1984, 1988 and
// 1992 make 5,114 days, hence day 5115. An answer must have exactly the form MM-DD-YY: one-digit
// parts, slashes, blanks and a three-digit year are refused.
TEST(NewDateField, AcceptedAnswers) {
  const struct {
    std::string answer;
    int32_t day;  // 0 = refused
  } cases[] = {
      {"01-01-94", 5115},
      {"12-31-99", 7305},
      {"01-01-80", 1},
      {"01-01-00", 7306},  // two-digit years below 80 are this century
      {"11-17-65", 31368},
      {"11-18-65", 0},  // past what a day number can show
      {"1-1-94", 0},
      {"01/01/94", 0},
      {"13-01-94", 0},
      {"01-32-94", 0},
      {"12-31-79", 0},
      {"01-01-994", 0},
      {"0A-01-94", 0},
      {"01-01- 4", 0},
      {"", 0},
      // Days the month does not have; leap days where the year has one.
      {"02-30-25", 0},
      {"02-29-25", 0},
      {"04-31-94", 0},
      {"02-29-24", 16131},
      {"02-29-00", 7365},
      {"02-29-96", 5904},
      {"00-10-94", 0},
      {"03-00-94", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(acceptedFirstDate(c.answer), c.day) << c.answer;
}

// The way back from day number to text. Day 0 still prints, as the day before 01-01-80, although
// acceptedFirstDate uses 0 to mean refused.
TEST(NewDateField, ShortDates) {
  EXPECT_EQ(shortDate(5115), "01-01-94");
  EXPECT_EQ(shortDate(7306), "01-01-00");
  EXPECT_EQ(shortDate(0), "12-31-79");
}

class NewDate : public test::ManagerTest {
 protected:
  // Fills the neighbouring header fields with recognisable values, so a write that strays from the
  // first date shows up against original.
  void store(int16_t firstDate, int16_t version = 210) {
    DatabaseHeader h;
    h.formatVersion = version;
    h.firstTransferDate = firstDate;
    h.lastTransferDate = 9000;
    h.logOffset = 777;
    h.reservedBytes = "reserved-b";
    original = test::databaseImage({test::makeRecord("A.ZIP", 3), test::makeRecord("B.ZIP")}, h);
    tp.files.addFile("KORVA.DAT", original);
  }
  // Queues the keys before the run starts; an empty string leaves only those the test pressed
  // itself or presses from a callback. True means the run ended, with whatever status.
  bool run(const std::string& keys) {
    tp.keyboard.type(keys);
    return endsProgram([&] { return runNewDate(manager); });
  }
  std::string database() { return *tp.files.contents("KORVA.DAT"); }

  std::string original;
};

TEST_F(NewDate, ShowsItsPageAndTheStoredDate) {
  store(5115);
  manager.host.hostBoardName = "BOARD";
  // The page can only be read while the question is waiting, so the checks run from a callback,
  // and its Esc is what lets runNewDate return.
  tp.waiter.at(1000, [&] {
    EXPECT_EQ(screenText(1, 17, 47), " [ KORVA.DAT First Transfer Date Maintenance ] ");
    EXPECT_EQ(screenText(3, 38, 5), "BOARD");
    EXPECT_EQ(screenText(9, 5, 58), "of 'Scanning all transfers from MM-DD-YYYY to MM-DD-YYYY'.");
    EXPECT_EQ(screenText(10, 37, 24), "@FIRSTDAT@    @LASTDATE@");
    EXPECT_EQ(screenText(15, 24, 33), "MM = Month   DD = Day   YY = Year");
    EXPECT_EQ(screenText(16, 55, 8), "MM-DD-YY");
    EXPECT_EQ(screenText(17, 5, 58), "Enter the new First Transfer date (ESC to abort)? 01-01-94");
    // The answer field starts at column 55: the question begins at column 5 and takes 50
    // characters before the date.
    EXPECT_EQ(attrAt(17, 55), 112);
    tp.keyboard.press(kKeyEsc);
  });
  EXPECT_TRUE(run(""));
}

TEST_F(NewDate, EscOrAnEmptyAnswerChangesNothing) {
  // Three ways out: Esc at once, Esc after a digit has been typed, and eight deletes that empty
  // the offered date.
  for (const std::vector<int>& keys : {std::vector<int>{kKeyEsc}, std::vector<int>{'0', kKeyEsc},
                                       std::vector<int>(8, kKeyDelete)}) {
    tp.files = test::MemoryFiles{&tp.clock};
    store(5115);
    for (int key : keys) tp.keyboard.press(key);
    // Esc ends the question by itself, but the emptied field still has to be sent with Enter.
    if (keys.back() == kKeyDelete) tp.keyboard.press(kKeyEnter);
    EXPECT_TRUE(run(""));
    EXPECT_EQ(database(), original);
    EXPECT_EQ(tp.files.openHandleCount(), 0);
  }
}

TEST_F(NewDate, AnAcceptedDateChangesOnlyTheFirstTransferDate) {
  store(5115);
  // Refused answers are said to be, and asked for again with the stored
  // date as the start text; the saved date is confirmed until a key.
  std::string refusal, confirmation;
  // Read before the second batch of keys is typed at 2,000 ms, while the message still speaks of
  // the first refused answer.
  tp.waiter.at(1000, [&] { refusal = screenText(19, 5, 36); });
  tp.waiter.at(5000, [&] {
    confirmation = screenText(19, 5, 37);
    tp.keyboard.press(' ');
  });
  tp.keyboard.type("13-01-94\r");
  // The slashes make the first of these a second refusal; 12-31-99 is then accepted as day 7305.
  tp.waiter.at(2000, [&] { tp.keyboard.type("01/01/95\r12-31-99\r"); });
  EXPECT_TRUE(run(""));
  EXPECT_EQ(refusal, "13-01-94 is no date: MM-DD-YY, from ");
  EXPECT_EQ(confirmation, "First transfer date saved: 12-31-1999");
  const std::string after = database();
  EXPECT_EQ(DatabaseHeader::parse(after).firstTransferDate, 7305);
  // The first transfer date is the 16-bit value at offsets 118 and 119. Comparing what lies before
  // it and from 120 on proves that no other byte changed and the length is the same.
  EXPECT_EQ(after.substr(0, 118), original.substr(0, 118));
  EXPECT_EQ(after.substr(120), original.substr(120));
  EXPECT_EQ(tp.files.openHandleCount(), 0);
  EXPECT_EQ(lastMessage(), "");
}

// SIGHUP, SIGTERM or SIGINT at the question end the run at once through the
// common exit, with 128 + n; nothing is written.
TEST_F(NewDate, AStopSignalAtTheQuestionEndsTheRun) {
  for (const int signal : {1, 15, 2}) {
    tp.files = test::MemoryFiles{&tp.clock};
    store(5115);
    tp.files.addFile("KORVA.DBM", "");
    // The manager outlives each round of the loop, so the state left by the previous ending is
    // cleared first. With markerCreated set, the exit is expected to delete KORVA.DBM.
    manager.run = {};
    manager.run.markerCreated = true;
    // Without this the next round would start with the last signal still raised and end before the
    // question is reached.
    stops.signal = 0;
    tp.system.failures.clear();
    tp.keyboard.type("01-0");  // half an answer
    const int64_t start = tp.clock.monotonicMs();
    tp.waiter.at(2000, [&] { stops.signal = signal; });
    EXPECT_EQ(exitStatus([&] { return runNewDate(manager); }), 128 + signal);
    // The signal comes at 2,000 ms, so the run has less than a second to notice it and finish.
    EXPECT_LT(tp.clock.monotonicMs() - start, 3000);
    EXPECT_EQ(database(), original);
    EXPECT_FALSE(tp.files.exists("KORVA.DBM"));
    EXPECT_EQ(tp.system.failures,
              std::vector<std::string>{"kvdbm: Ended by signal " + std::to_string(signal)});
  }
}

TEST_F(NewDate, RefusalsOfTheDatabase) {
  const struct {
    const char* what;
    int setup;  // 0 missing, 1 empty, 2 old version, 3 held by a door
    std::string message;
    int status;
  } cases[] = {
      {"missing", 0, "KORVA.DAT not found.   Create with KVDBM.", kExitFailed},
      {"empty", 1, "KORVA.DAT not found.   Create with KVDBM.", kExitFailed},
      {"old beta", 2, "KORVA.DAT is from OLD BETA - Contact VESK.", kExitRefused},
      {"held by a door throughout", 3, "Error 86 : KORVA.DAT", kExitBusy},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tp.files = test::MemoryFiles{&tp.clock};
    if (c.setup == 1) tp.files.addFile("KORVA.DAT", "");
    if (c.setup == 2) store(5115, 9889);
    int door = -1;
    // This handle stays open for the whole run, so waiting cannot help and the run ends with error
    // 86 as busy.
    if (c.setup == 3) {
      store(5115);
      tp.files.open("KORVA.DAT", platform::kRead, platform::kDenyNone, door);
    }
    EXPECT_EQ(exitStatus([&] { return runNewDate(manager); }), c.status);
    EXPECT_EQ(lastMessage(), c.message);
    // Only setups 2 and 3 call store, so only they have an original to compare with.
    if (c.setup >= 2) {
      EXPECT_EQ(database(), original);
    }
    // The test's own handle has to go first, so that the count below speaks only for those the run
    // opened.
    if (door >= 0) tp.files.close(door);
    EXPECT_EQ(tp.files.openHandleCount(), 0);
  }
}

}  // namespace
}  // namespace korva::manager
