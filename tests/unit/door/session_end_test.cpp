/*
 * Ends a door session both ways, through endSession and abortSession, and checks what reaches the
 * fake files, link, system and screen. Each test changes door.session, runs one of the two inside
 * endsRun and then reads the fakes. State carries over between calls in one test, so a test that
 * ends the session again sets the link open by hand where the second ending must find it so. The
 * last two tests call reportFileError, which returns to its caller instead of ending the run.
 */
#include "door/session/session_end.h"

#include <gtest/gtest.h>

#include <functional>

#include "door/io/caller_output.h"
#include "door/io_fixture.h"

namespace korva::door {
namespace {

const char* const kStuffFile = "C:\\PCB\\NODE1\\PCBSTUFF.KBD";

class SessionEndTest : public DoorIoTest {
 protected:
  // Two files are flagged from the start, so a test that wants none has to clear the text. The
  // trailing blank belongs to it and is written out before the carriage return.
  SessionEndTest() { door.session.stuffText = "FLAG A.ZIP B.ZIP "; }
};

TEST_F(SessionEndTest, FlaggedFilesAreStuffedOnEitherEnd) {
  EXPECT_TRUE(endsRun([&] { endSession(door); }));
  EXPECT_EQ(tp.files.contents(kStuffFile), "FLAG A.ZIP B.ZIP \r");
  // FLAG and its blank take 5 bytes, each name with its blank 6, and the carriage return 1: 5 + 12
  // + 1 = 18, with no line feed after it.
  EXPECT_EQ(tp.files.contents(kStuffFile)->size(), 18u);

  // Without this the check below would pass on the file that endSession has just written.
  tp.files.remove(kStuffFile);
  tp.link.isOpen = true;
  // Open but lost is a caller who dropped the line; the flagged files must still be stuffed.
  tp.link.lost = true;
  EXPECT_TRUE(endsRun([&] { abortSession(door); }));
  EXPECT_EQ(tp.files.contents(kStuffFile), "FLAG A.ZIP B.ZIP \r");

  // The old text is longer than the new, so a write that did not truncate would leave its tail
  // behind.
  tp.files.addFile(kStuffFile, "FLAG OLD.ZIP LONGER THAN NEW \r");
  EXPECT_TRUE(endsRun([&] { endSession(door); }));
  EXPECT_EQ(tp.files.contents(kStuffFile), "FLAG A.ZIP B.ZIP \r");
}

TEST_F(SessionEndTest, FlagCommandGetsTheNamesAsArgumentsAfterTheStuffFile) {
  door.session.stuffText = "FLAG A.ZIP ;RM.ZIP ";
  EXPECT_TRUE(endsRun([&] { abortSession(door); }));
  EXPECT_TRUE(tp.system.runs.empty());  // no setting, no program

  tp.system.env[kFlagCommandVariable] = "/usr/local/bin/queue-files";
  EXPECT_TRUE(endsRun([&] { endSession(door); }));
  ASSERT_EQ(tp.system.runs.size(), 1u);
  EXPECT_EQ(tp.system.runs[0].program, "/usr/local/bin/queue-files");
  // The word FLAG is dropped and the rest split at blanks, with no empty argument for the trailing
  // one. The semicolon stays part of its name and does not start another command.
  EXPECT_EQ(tp.system.runs[0].args, (std::vector<std::string>{"A.ZIP", ";RM.ZIP"}));
  EXPECT_EQ(tp.files.contents(kStuffFile), "FLAG A.ZIP ;RM.ZIP \r");

  door.session.stuffText.clear();
  EXPECT_TRUE(endsRun([&] { endSession(door); }));
  EXPECT_EQ(tp.system.runs.size(), 1u);  // nothing flagged, nothing run
}

TEST_F(SessionEndTest, NothingFlaggedLeavesAnOldStuffFileAlone) {
  door.session.stuffText.clear();
  EXPECT_TRUE(endsRun([&] { endSession(door); }));
  EXPECT_FALSE(tp.files.exists(kStuffFile));
  tp.files.addFile(kStuffFile, "FLAG OLD.ZIP \r");
  EXPECT_TRUE(endsRun([&] { abortSession(door); }));
  EXPECT_EQ(tp.files.contents(kStuffFile), "FLAG OLD.ZIP \r");
}

TEST_F(SessionEndTest, RipCallerGetsTheResetBeforeThePortCloses) {
  door.session.ripGraphics = true;
  EXPECT_TRUE(endsRun([&] { endSession(door); }));
  EXPECT_EQ(sent(), "\r\n!|*\r\n" + ansiEsc("[37;0m"));
  EXPECT_EQ(tp.link.closes, 1);

  tp.link.isOpen = true;
  EXPECT_TRUE(endsRun([&] { abortSession(door); }));
  // ripGraphics is still set, yet an aborted session sends just the colour: the RIP reset belongs
  // to endSession. The check also needs sent() to leave out what an earlier call returned.
  EXPECT_EQ(sent(), ansiEsc("[37;0m"));

  tp.link.isOpen = true;
  tp.link.lost = true;
  EXPECT_TRUE(endsRun([&] { endSession(door); }));
  EXPECT_EQ(sent(), "");
}

TEST_F(SessionEndTest, LocalSessionNeverTouchesThePort) {
  door.session.localSession = true;
  EXPECT_TRUE(endsRun([&] { endSession(door); }));
  EXPECT_EQ(tp.link.closes, 0);
  EXPECT_EQ(sent(), "");
}

TEST_F(SessionEndTest, ShutdownClosesFilesAndClearsTheStatusRows) {
  tp.files.addFile("C:\\PCB\\MAIN\\DOWNLOAD.TXT", "log");
  tp.files.addFile("C:\\PCB\\MAIN\\CALLER1", "");
  door.session.transferLogHandle = door.files.openFile("C:\\PCB\\MAIN\\DOWNLOAD.TXT", 0, 4);
  door.session.transferLogOpen = true;
  door.session.callerLogPath = "C:\\PCB\\MAIN\\CALLER1";
  door.out.outText = "logged";
  logLine(door);
  // One handle is the transfer log opened above, the other the caller log that logLine opened.
  // Without this check the zero below could pass with nothing ever open.
  ASSERT_EQ(tp.files.openHandleCount(), 2);
  // 160 characters from row 24, column 1 fill both 80-column status rows, in an attribute other
  // than the 7 expected afterwards.
  door.screen.writeScreen(std::string(160, '#'), 24, 1, 0x70);
  door.screen.setCursor(1, 1, 0);
  hookBreakKeys(door);
  EXPECT_TRUE(endsRun([&] { abortSession(door); }));
  EXPECT_EQ(tp.files.openHandleCount(), 0);
  EXPECT_FALSE(door.session.transferLogOpen);
  EXPECT_FALSE(door.console.callerLogOpen);
  EXPECT_EQ(screenText(24) + screenText(25), std::string(160, ' '));
  EXPECT_EQ(attrAt(25, 80), 7);
  EXPECT_TRUE(tp.display.shown.cursorVisible);
  EXPECT_FALSE(door.console.breakKeysHooked);
}

// The caller's colour goes out before the port closes, and the stuff file
// is written after it.
TEST_F(SessionEndTest, ShutdownRunsInOrder) {
  // Calls onClose before the fake closes, so the test can record the state at that moment. onClose
  // has to be set before the port is closed, since calling an empty std::function throws.
  struct OrderLink : test::FakeLink {
    std::function<void()> onClose;
    void closePort() override {
      onClose();
      FakeLink::closePort();
    }
  } link;
  // Shares every fake but the link with the fixture, so files written by the second door show up
  // in tp.files.
  platform::Platform withLink{tp.files, tp.clock,   tp.display, tp.keyboard,
                              link,     tp.printer, tp.system,  tp.waiter};
  Door other{withLink};
  other.session = door.session;
  other.out = door.out;
  link.isOpen = true;
  std::string sentBeforeClose;
  // Starts as true so that the check below fails if the callback never runs.
  bool stuffBeforeClose = true;
  link.onClose = [&] {
    sentBeforeClose = link.sent;
    stuffBeforeClose = tp.files.exists(kStuffFile);
  };
  EXPECT_TRUE(endsRun([&] { abortSession(other); }));
  EXPECT_EQ(sentBeforeClose, ansiEsc("[37;0m"));
  EXPECT_FALSE(stuffBeforeClose);
  EXPECT_TRUE(tp.files.exists(kStuffFile));
}

TEST_F(SessionEndTest, FileErrorLineNamesTheReason) {
  struct Case {
    int code;
    std::string reason;
  };
  // Error 62 carries its number after the words; the other four codes give the words alone.
  const Case cases[] = {
      {53, " (File not found)"},          {68, " (Device unavailable)"},
      {76, " (Drive or Path not found)"}, {86, " (Locked by another process)"},
      {62, " (Error reading file) (62)"},
  };
  door.session.errorFileName = "C:\\PCB\\NODE1\\PCBOARD.SYS";
  for (const Case& c : cases) {
    door.files.fileError = c.code;
    const int32_t start = secondsNow();
    reportFileError(door);
    const std::string line = "Error: C:\\PCB\\NODE1\\PCBOARD.SYS" + c.reason;
    EXPECT_EQ(sent(), ansiEsc("[0;37;40m") + "\r\n" + ansiEsc("[1;31;40m") + line + "\r\n");
    EXPECT_EQ(door.out.outText, line);
    // Times are whole seconds, so a wait of four and a half can measure as 4 or 5 depending on
    // where in a second it began.
    EXPECT_GE(secondsNow() - start, 4);
    EXPECT_LE(secondsNow() - start, 5);
  }
}

TEST_F(SessionEndTest, FileErrorLineInALocalSession) {
  door.session.localSession = true;
  door.session.colorGraphics = false;
  // Differs from 7, so the attribute check below shows that the error line ignores this colour
  // when colour graphics are off.
  door.out.localAttr = 0x1E;
  door.files.fileError = 53;
  door.session.errorFileName = "KORVA.CNF";
  reportFileError(door);
  EXPECT_EQ(sent(), "");
  // The message is 33 characters; the 34th column is a blank and shows that nothing follows it.
  EXPECT_EQ(screenText(2, 1, 34), "Error: KORVA.CNF (File not found) ");
  EXPECT_EQ(attrAt(2, 1), 7);
}

}  // namespace
}  // namespace korva::door
