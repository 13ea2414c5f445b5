#include <gtest/gtest.h>

#include "manager/common_exit.h"
#include "manager/event_log.h"
#include "manager/keys.h"
#include "manager/manager_fixture.h"
#include "manager/manager_run.h"
#include "manager/message_box.h"
#include "manager/screen.h"

namespace korva::manager {
namespace {

class ScreenOps : public test::ManagerTest {};

// 62 columns and CRLF make 64 bytes, the same as a padded text line, so the log sizes below are
// counted in multiples of 64.
const std::string kStars = std::string(62, '*') + "\r\n";

// Node 0 leaves the suffix off: 71 - 9 = 62 blanks, 31 on either side. With node 12 the title is
// 19 long and gets 26 and 26. The cut to 71 comes after the suffix is added, so an 80-column name
// pushes the node off the line.
TEST_F(ScreenOps, BoardTitleLineIsCentredIn71Columns) {
  const struct {
    std::string board;
    int node;
    std::string expected;
  } cases[] = {
      {"KORVA BBS", 0, std::string(31, ' ') + "KORVA BBS" + std::string(31, ' ')},
      {"KORVA BBS", 12, std::string(26, ' ') + "KORVA BBS - Node 12" + std::string(26, ' ')},
      {"", 0, std::string(71, ' ')},
      {std::string(80, 'X'), 3, std::string(71, 'X')},
  };
  for (const auto& c : cases) {
    manager.host.hostBoardName = c.board;
    manager.host.hostNodeNumber = c.node;
    EXPECT_EQ(boardTitleLine(manager), c.expected) << c.board << c.node;
  }
}

TEST_F(ScreenOps, MessageBoxCentresAndCutsItsText) {
  const struct {
    std::string text;
    // The text area is 44 wide. "Hello" leaves 39 blanks, and the odd one goes to the left: 20
    // before, 19 after.
    std::string row12;  // columns 18-61
  } cases[] = {
      {"Hello", std::string(20, ' ') + "Hello" + std::string(19, ' ')},
      {std::string(50, 'M'), std::string(44, 'M')},
      {"", std::string(44, ' ')},
  };
  for (const auto& c : cases) {
    // The attribute 79 expected below belongs to the colour palette; a monochrome one gives 112.
    manager.palette = kColourPalette;
    EXPECT_FALSE(showMessageBox(manager, c.text));
    EXPECT_EQ(screenText(12, 18, 44), c.row12);
    EXPECT_EQ(screenText(10, 14, 52), std::string(52, '\xB0'));
    EXPECT_EQ(screenText(12, 14, 4), std::string(4, '\xB0'));
    EXPECT_EQ(screenText(14, 62, 4), std::string(4, '\xB0'));
    EXPECT_EQ(attrAt(12, 20), 79);
    EXPECT_EQ(attrAt(10, 13), 7);  // nothing left of the box
  }
}

TEST_F(ScreenOps, MessageBoxPausesAboutSixSecondsOrUntilAKey) {
  // If the box did not empty the keyboard first, this key would end the pause at once and the time
  // check would fail.
  tp.keyboard.press('x');  // typed before the box: thrown away
  const int64_t start = tp.clock.monotonicMs();
  EXPECT_FALSE(showMessageBox(manager, "Wait"));
  EXPECT_NEAR(tp.clock.monotonicMs() - start, 5932, 10);
  // nextKey gives 0 when no key is waiting, so the early key is really gone and not just passed
  // over.
  EXPECT_EQ(nextKey(manager), 0);

  tp.waiter.at(1000, [&] { tp.keyboard.press('k'); });
  const int64_t second = tp.clock.monotonicMs();
  EXPECT_FALSE(showMessageBox(manager, "Wait"));
  EXPECT_LE(tp.clock.monotonicMs() - second, 1100);
  EXPECT_EQ(nextKey(manager), 'k');  // the key stays for the next read
  EXPECT_EQ(nextKey(manager), 0);
}

TEST_F(ScreenOps, MessageBoxUnderEventGoesToTheCallerLog) {
  tp.files.addFile("C:\\PCB\\CALLER1", "old\r\n");
  manager.host.callerLogPath = "C:\\PCB\\CALLER1";
  manager.switches.event = true;
  EXPECT_FALSE(showMessageBox(manager, "  TOPTMP file not found.  "));
  // The log indents by six blanks and drops the caller's own blanks at both ends, then pads the
  // line to 62.
  std::string line = "      TOPTMP file not found.";
  line.resize(62, ' ');
  EXPECT_EQ(*tp.files.contents("C:\\PCB\\CALLER1"), "old\r\n" + line + "\r\n" + kStars);

  manager.switches.event = false;
  EXPECT_FALSE(showMessageBox(manager, "not logged"));
  // 5 bytes of "old" with its CRLF, one text line and one line of stars: 133 bytes, so the second
  // box added nothing.
  EXPECT_EQ(tp.files.contents("C:\\PCB\\CALLER1")->size(), 5u + 2 * 64);
}

TEST_F(ScreenOps, EventLogLines) {
  manager.host.callerLogPath = "C:\\PCB\\CALLER";
  logEventLine(manager, "dropped: the log cannot be opened");
  tp.files.addFile("C:\\PCB\\CALLER", "");
  // 62 columns less the indent of 6 leave room for 56 of the 70 letters; the other 14 go to a
  // second line with its own indent. One line of stars closes the whole entry.
  logEventLine(manager, std::string(70, 'L'));
  logEventLine(manager, "second");
  std::string second = "      second";
  second.resize(62, ' ');
  // A text longer than a line goes on over the next one, not cut.
  std::string rest = "      " + std::string(14, 'L');
  rest.resize(62, ' ');
  EXPECT_EQ(*tp.files.contents("C:\\PCB\\CALLER"), "      " + std::string(56, 'L') + "\r\n" + rest +
                                                       "\r\n" + kStars + second + "\r\n" + kStars);

  manager.config.eventLogOff = 1;
  logEventLine(manager, "off");
  // Three lines for the long entry and two for "second" make 320 bytes, unchanged by the call made
  // with the log switched off.
  EXPECT_EQ(tp.files.contents("C:\\PCB\\CALLER")->size(), 5u * 64);
}

TEST_F(ScreenOps, WaitForKeyShowsItsPromptAndWaits) {
  manager.palette = kColourPalette;
  tp.keyboard.press('a');  // drained first
  // Chosen well past the 180'000 ms limit tested below, to show that false means a wait without a
  // limit.
  tp.waiter.at(500'000, [&] { tp.keyboard.press('b'); });
  const int64_t start = tp.clock.monotonicMs();
  EXPECT_FALSE(waitForKey(manager, false));
  EXPECT_EQ(tp.clock.monotonicMs() - start, 500'000);
  EXPECT_EQ(screenText(23, 26, 27), " Press any key to continue ");
  EXPECT_EQ(attrAt(23, 26), 78);
  EXPECT_EQ(nextKey(manager), 0);  // the key was read

  const int64_t limited = tp.clock.monotonicMs();
  EXPECT_FALSE(waitForKey(manager, true));
  EXPECT_EQ(tp.clock.monotonicMs() - limited, 180'000);

  manager.switches.event = true;  // nobody to answer
  const int64_t event = tp.clock.monotonicMs();
  EXPECT_FALSE(waitForKey(manager, false));
  EXPECT_EQ(tp.clock.monotonicMs(), event);
}

TEST_F(ScreenOps, CommonExitRemovesTheMarkerAndClearsTheScreen) {
  tp.files.addFile("KORVA.DBM", "");
  // commonExit goes by this flag and not by the file's presence. Startup does not run here, so the
  // test sets it.
  manager.run.markerCreated = true;
  manager.host.callerLogPath = "CALLER";
  tp.files.addFile("CALLER", "");
  // Writes to the caller log before the exit, so that the count of open handles below covers the
  // log as well.
  logEventLine(manager, "x");
  writeAt(manager, "something", 5, 5, 31);
  EXPECT_EQ(exitStatus([&] { return commonExit(manager); }), kExitDone);
  EXPECT_FALSE(tp.files.exists("KORVA.DBM"));
  EXPECT_EQ(screenText(5, 5, 9), std::string(9, ' '));
  EXPECT_TRUE(display.shown.cursorVisible);
  EXPECT_TRUE(display.restored);
  EXPECT_EQ(tp.files.openHandleCount(), 0);
  EXPECT_TRUE(tp.system.failures.empty());
}

TEST_F(ScreenOps, AMarkerThisRunDidNotMakeStays) {
  tp.files.addFile("KORVA.DBM", "");  // another kvdbm's
  // markerCreated has not been set, so the file must outlive the exit. The status passed in comes
  // back unchanged.
  EXPECT_EQ(exitStatus([&] { return commonExit(manager, kExitBusy); }), kExitBusy);
  EXPECT_TRUE(tp.files.exists("KORVA.DBM"));
}

// Each failure is shown, and told to standard error once the screen is put
// away (it may be the same terminal), with the status that says what kind.
TEST_F(ScreenOps, FileErrorsAreShownWithTheirNumberAndStatus) {
  // The box has the number; standard error the reason in words, what
  // failed on which file by its full path, and for a missing file where
  // kvdbm looked.
  const struct {
    int code;
    int status;
    const char* action;
    std::string line;
  } cases[] = {
      {86, kExitBusy, "open",
       "Error 86 (in use by another program): cannot open C:\\KORVA\\KORVA.DAT"},
      {53, kExitFailed, "open",
       "Error 53 (file not found): cannot open C:\\KORVA\\KORVA.DAT; kvdbm works in C:\\KORVA, "
       "named by KORVA_PROGRAM_DIR"},
      {75, kExitFailed, "create",
       "Error 75 (permission denied): cannot create C:\\KORVA\\KORVA.DAT"},
      {61, kExitFailed, "write", "Error 61 (disk full): cannot write C:\\KORVA\\KORVA.DAT"}};
  for (const auto& c : cases) {
    // Both lists grow from one exit to the next; without clearing them the comparison with a
    // single line would fail from the second case on.
    tp.system.failures.clear();
    manager.run.failureLines.clear();
    // The box keeps the bare name and number, as in "Error 86 : KORVA.DAT"; the action word and
    // full path go to standard error.
    const std::string text = "Error " + std::to_string(c.code) + " : KORVA.DAT";
    EXPECT_EQ(exitStatus([&] { return exitWithFileError(manager, c.code, "KORVA.DAT", c.action); }),
              c.status);
    EXPECT_EQ(lastMessage(), text);
    EXPECT_EQ(tp.system.failures, std::vector<std::string>{"kvdbm: " + c.line});
    EXPECT_TRUE(display.restored);
  }
  // The line is the whole message, however much of it the box shows.
  const std::string longer(60, 'L');
  tp.system.failures.clear();
  manager.run.failureLines.clear();
  // 60 letters do not fit the box's 44 columns, yet standard error must get them all, without the
  // outer blanks.
  EXPECT_EQ(
      exitStatus([&] { return exitWithMessage(manager, " " + longer + " ", kExitSafetyStop); }),
      kExitSafetyStop);
  EXPECT_EQ(tp.system.failures, std::vector<std::string>{"kvdbm: " + longer});
}

}  // namespace
}  // namespace korva::manager
