/*
 * Runs a door session's end against test doubles and checks what it leaves behind: the stuff file
 * for the host, the bytes sent to the caller, the closed port, the logs and the exit status. The
 * session's end leaves by throwing ProgramExit, so a test either hands the call to endsRun or
 * catches the exception to read its status. The fixture prepares one session, already holding two
 * flagged files. A test that must watch or break a step builds a second session on a platform with
 * one double swapped, and that session needs its own values and flags. Changes to the shared
 * values reach a session through takeValues, so they come before it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>

#include "door/session/session_fixture.h"
#include "support/fake_stop_signals.h"
#include "support/forwarding_files.h"

namespace korva::door {
namespace {

// Lies in the node directory, which the base fixture creates; the flagged names reach the host
// through this file.
const char* const kStuffFile = "C:\\PCB\\NODE1\\PCBSTUFF.KBD";

// The caller flagged A.ZIP and B.ZIP.
class SessionEndTest : public SessionTest {
 protected:
  // The base constructor has already run, so the session holds its values and has a running clock
  // when the names are flagged.
  SessionEndTest() { flag(session, {"A.ZIP", "B.ZIP"}); }

  // Replaces the flags instead of adding to them, so a test can call it again for a new set, and
  // an empty list leaves nothing flagged.
  static void flag(DoorSession& door, std::initializer_list<const char*> names) {
    door.flags() = DownloadFlags();
    for (const char* name : names) door.flags().add(name);
  }
};

// One session is ended three times here. The names are flagged once, in the constructor, so the
// later checks also show that an end does not use up the flags.
TEST_F(SessionEndTest, FlaggedFilesAreStuffedOnEitherEnd) {
  EXPECT_TRUE(endsRun([&] { session.end(RunEnd::kFinished); }));
  EXPECT_EQ(tp.files.contents(kStuffFile), "FLAG A.ZIP B.ZIP \r");
  // FLAG and its blank take 5 bytes, each name with its blank 6 and the carriage return 1: 5 + 6 +
  // 6 + 1 = 18. The last name has a blank after it too.
  EXPECT_EQ(tp.files.contents(kStuffFile)->size(), 18u);

  // With the first file gone, the next check can only be met by text the second end wrote.
  tp.files.remove(kStuffFile);
  tp.link.isOpen = true;
  // A caller who has dropped the line still gets his files handed over: the stuff file is for the
  // host and does not depend on the link.
  tp.link.lost = true;
  EXPECT_TRUE(endsRun([&] { session.end(RunEnd::kHangUp); }));
  EXPECT_EQ(tp.files.contents(kStuffFile), "FLAG A.ZIP B.ZIP \r");

  // The old text is 30 bytes and the new one 18, so writing over the old file without cutting it
  // would leave 12 stale bytes after the carriage return.
  tp.files.addFile(kStuffFile, "FLAG OLD.ZIP LONGER THAN NEW \r");
  EXPECT_TRUE(endsRun([&] { session.end(RunEnd::kFinished); }));
  EXPECT_EQ(tp.files.contents(kStuffFile), "FLAG A.ZIP B.ZIP \r");
}

TEST_F(SessionEndTest, FlagCommandGetsTheNamesAsArgumentsAfterTheStuffFile) {
  flag(session, {"A.ZIP", ";RM.ZIP"});
  EXPECT_TRUE(endsRun([&] { session.end(RunEnd::kHangUp); }));
  EXPECT_TRUE(tp.system.runs.empty());  // no setting, no program

  // The end above ran nothing, so the single run counted below belongs to the next one.
  tp.system.env[kFlagCommandVariable] = "/usr/local/bin/queue-files";
  EXPECT_TRUE(endsRun([&] { session.end(RunEnd::kFinished); }));
  ASSERT_EQ(tp.system.runs.size(), 1u);
  EXPECT_EQ(tp.system.runs[0].program, "/usr/local/bin/queue-files");
  // The names go over as a list, one argument each and in the order flagged, so the semicolon is
  // just a character of a name here.
  EXPECT_EQ(tp.system.runs[0].args, (std::vector<std::string>{"A.ZIP", ";RM.ZIP"}));
  // The host's command line would run ";RM.ZIP" as a command of its own:
  // that name goes to the flag command only.
  EXPECT_EQ(tp.files.contents(kStuffFile), "FLAG A.ZIP \r");

  flag(session, {});
  EXPECT_TRUE(endsRun([&] { session.end(RunEnd::kFinished); }));
  EXPECT_EQ(tp.system.runs.size(), 1u);  // nothing flagged, nothing run
}

TEST_F(SessionEndTest, NothingFlaggedLeavesAnOldStuffFileAlone) {
  // Both halves matter: with no file there, none is created; with one there, it is neither emptied
  // nor removed.
  flag(session, {});
  EXPECT_TRUE(endsRun([&] { session.end(RunEnd::kFinished); }));
  EXPECT_FALSE(tp.files.exists(kStuffFile));
  tp.files.addFile(kStuffFile, "FLAG OLD.ZIP \r");
  EXPECT_TRUE(endsRun([&] { session.end(RunEnd::kHangUp); }));
  EXPECT_EQ(tp.files.contents(kStuffFile), "FLAG OLD.ZIP \r");
}

TEST_F(SessionEndTest, RipCallerGetsTheResetBeforeThePortCloses) {
  values.host.drop.ripGraphics = true;
  takeValues();
  EXPECT_TRUE(endsRun([&] { session.end(RunEnd::kFinished); }));
  // A normal finish sends the RIP reset first and the colour reset after it. The exact comparison
  // also shows that nothing else was sent.
  EXPECT_EQ(sent(), "\r\n!|*\r\n" + ansiEsc("[37;0m"));
  EXPECT_EQ(tp.link.closes, 1);

  tp.link.isOpen = true;
  // On a hang-up the RIP reset is left out and the colour reset still goes. The end before this
  // one closed the port, so the test opens it again.
  EXPECT_TRUE(endsRun([&] { session.end(RunEnd::kHangUp); }));
  EXPECT_EQ(sent(), ansiEsc("[37;0m"));

  tp.link.isOpen = true;
  // The port counts as open but the carrier is gone, so not even the colour reset is sent.
  tp.link.lost = true;
  EXPECT_TRUE(endsRun([&] { session.end(RunEnd::kFinished); }));
  EXPECT_EQ(sent(), "");
}

// The fixture leaves the link open, so a count of zero closes means the end passed the port by,
// not that there was nothing to close.
TEST_F(SessionEndTest, LocalSessionNeverTouchesThePort) {
  values.localSession = true;
  takeValues();
  EXPECT_TRUE(endsRun([&] { session.end(RunEnd::kFinished); }));
  EXPECT_EQ(tp.link.closes, 0);
  EXPECT_EQ(sent(), "");
}

TEST_F(SessionEndTest, ShutdownClosesFilesAndClearsTheStatusRows) {
  tp.files.addFile("C:\\PCB\\MAIN\\DOWNLOAD.TXT", "log");
  tp.files.addFile("C:\\PCB\\MAIN\\CALLER1", "");
  ASSERT_TRUE(session.transferLog().open("C:\\PCB\\MAIN\\DOWNLOAD.TXT"));
  values.host.callerLogPath = "C:\\PCB\\MAIN\\CALLER1";
  takeValues();
  session.terminal().log("logged");
  // One handle is the transfer log's, the other the caller log's. Both must be open now, or the
  // zero after the end would prove nothing.
  ASSERT_EQ(tp.files.openHandleCount(), 2);
  session.terminal().drawStatusLines();
  session.terminal().print(kPlainStyle, "a line leaves the cursor hidden");
  // This and the next check make sure there is something to undo: a drawn status row and a hidden
  // cursor.
  ASSERT_NE(screenText(25), std::string(80, ' '));
  ASSERT_FALSE(tp.display.shown.cursorVisible);
  // Hooked here so that the last check has a change to see.
  session.terminal().hookBreakKeys();
  EXPECT_TRUE(endsRun([&] { session.end(RunEnd::kHangUp); }));
  EXPECT_EQ(tp.files.openHandleCount(), 0);
  EXPECT_FALSE(session.transferLog().isOpen());
  EXPECT_FALSE(session.terminal().callerLogOpen());
  // Two rows of 80 columns make the 160 blanks.
  EXPECT_EQ(screenText(24) + screenText(25), std::string(160, ' '));
  // Attribute 7 is light grey on black; the last cell of the last row shows that the colour is
  // cleared as well as the text, right to the edge.
  EXPECT_EQ(attrAt(25, 80), 7);
  EXPECT_TRUE(tp.display.shown.cursorVisible);
  EXPECT_FALSE(session.terminal().breakKeysHooked());
}

// The stuff file is written and the caller's colour goes out before the
// port closes; the flag command runs after it.
TEST_F(SessionEndTest, ShutdownRunsInOrder) {
  // Calls the hook before the port is closed, so the hook sees what the shutdown has done up to
  // that moment and nothing later. The hook is called without a test for being set, and an empty
  // std::function throws, so it must be assigned before the session ends.
  struct OrderLink : test::FakeLink {
    std::function<void()> onClose;
    void closePort() override {
      onClose();
      FakeLink::closePort();
    }
  } link;
  // Only the link is replaced. Files and system are the fixture's own, so results are still read
  // through tp.
  platform::Platform withLink{tp.files, tp.clock,   tp.display, tp.keyboard,
                              link,     tp.printer, tp.system,  tp.waiter};
  DoorSession other{withLink};
  other.takeValues(values);
  flag(other, {"A.ZIP", "B.ZIP"});
  link.isOpen = true;
  tp.system.env[kFlagCommandVariable] = "/usr/local/bin/queue-files";
  std::string sentBeforeClose;
  bool stuffBeforeClose = false;
  // Starts at a value the check below rejects, as do the other two, so the test fails if the port
  // is never closed.
  size_t runsBeforeClose = 1;
  link.onClose = [&] {
    sentBeforeClose = link.sent;
    stuffBeforeClose = tp.files.exists(kStuffFile);
    runsBeforeClose = tp.system.runs.size();
  };
  EXPECT_TRUE(endsRun([&] { other.end(RunEnd::kHangUp); }));
  // A hang-up without a lost carrier: the colour reset is already out when the port closes.
  EXPECT_EQ(sentBeforeClose, ansiEsc("[37;0m"));
  EXPECT_TRUE(stuffBeforeClose);
  // No run before the close and one after the end, taken together, place the flag command behind
  // the closing of the port.
  EXPECT_EQ(runsBeforeClose, 0u);
  EXPECT_EQ(tp.system.runs.size(), 1u);
}

// The host must never find half a command: the new text is written beside
// PCBSTUFF.KBD and renamed over it, so until then the old file is whole.
TEST_F(SessionEndTest, StuffFileIsReplacedWholeByARename) {
  struct WatchedFiles : test::ForwardingFiles {
    using ForwardingFiles::ForwardingFiles;
    // The hook runs before the bytes are passed on, so it sees the directory as it is while the
    // new text is still on its way. Without a hook the write simply goes through.
    int write(int handle, const char* data, size_t size, size_t& done) override {
      if (onWrite) onWrite();
      return ForwardingFiles::write(handle, data, size, done);
    }
    std::function<void()> onWrite;
  } files{tp.files};
  platform::Platform watched{files,   tp.clock,   tp.display, tp.keyboard,
                             tp.link, tp.printer, tp.system,  tp.waiter};
  DoorSession other{watched};
  other.takeValues(values);
  flag(other, {"A.ZIP", "B.ZIP"});
  tp.files.addFile(kStuffFile, "FLAG OLD.ZIP \r");
  // Stays without a value if no write happens, and an empty optional does not equal the expected
  // text, so a missing write fails the test too.
  std::optional<std::string> whileWriting;
  // Each write replaces the snapshot, so the one compared below is from the last write.
  files.onWrite = [&] { whileWriting = tp.files.contents(kStuffFile); };
  EXPECT_TRUE(endsRun([&] { other.end(RunEnd::kFinished); }));
  EXPECT_EQ(whileWriting, "FLAG OLD.ZIP \r");
  EXPECT_EQ(tp.files.contents(kStuffFile), "FLAG A.ZIP B.ZIP \r");
  // The name the new text was written under; after the rename nothing may be left there.
  EXPECT_FALSE(tp.files.exists("C:\\PCB\\NODE1\\PCBSTUFF.$$$"));
}

// A node directory that cannot be written, or a full disk: the flags are
// lost, so the caller log, standard error, the caller and the exit status
// all say so.
TEST_F(SessionEndTest, StuffFileThatCannotBeWrittenIsToldEverywhere) {
  // Two ways to fail: the file cannot be created, or it is created and the disk is full when the
  // text is written. Everything else passes through to the fixture's files, so the caller log can
  // still record the failure.
  struct FailingFiles : test::ForwardingFiles {
    using ForwardingFiles::ForwardingFiles;
    int create(const std::string& path) override {
      // Matches on the name without its extension, so it catches the temporary file PCBSTUFF.$$$
      // as well as PCBSTUFF.KBD. Zero means no failure.
      if (failWith != 0 && path.find("PCBSTUFF") != std::string::npos) return failWith;
      return ForwardingFiles::create(path);
    }
    int write(int handle, const char* data, size_t size, size_t& done) override {
      // Only data that starts with FLAG is refused. A refusal by switch alone would also hit the
      // caller log, where the test looks for the message.
      if (std::string(data, size).find("FLAG") == 0 && writeFails) {
        done = 0;
        return platform::kDiskFull;
      }
      return ForwardingFiles::write(handle, data, size, done);
    }
    int failWith = 0;
    bool writeFails = false;
  } files{tp.files};
  platform::Platform failing{files,   tp.clock,   tp.display, tp.keyboard,
                             tp.link, tp.printer, tp.system,  tp.waiter};
  tp.files.addFile("C:\\PCB\\CALLER1", "");
  values.host.callerLogPath = "C:\\PCB\\CALLER1";
  // The last field is the number the caller log must show: 75 when the create is denied, 61 when
  // the disk is full.
  const struct {
    int createError;
    bool writeFails;
    int error;
  } cases[] = {{platform::kAccessDenied, false, 75}, {0, true, 61}};
  for (const auto& c : cases) {
    files.failWith = c.createError;
    files.writeFails = c.writeFails;
    tp.files.addFile(kStuffFile, "FLAG OLD.ZIP \r");
    // The failures would pile up over the rounds, and the check below expects exactly one for
    // each.
    tp.system.failures.clear();
    DoorSession other{failing};
    other.takeValues(values);
    flag(other, {"A.ZIP", "B.ZIP"});
    tp.link.isOpen = true;
    int status = -1;
    // Caught here instead of through endsRun because the status is checked; it stays -1 if the end
    // returns without throwing.
    try {
      other.end(RunEnd::kFinished);
    } catch (const ProgramExit& exit) {
      status = exit.status;
    }
    EXPECT_EQ(status, kExitFailed) << c.error;
    EXPECT_EQ(tp.files.contents(kStuffFile), "FLAG OLD.ZIP \r") << c.error;
    // In the second case the temporary file was created before the write failed, so the end has to
    // remove it again.
    EXPECT_FALSE(tp.files.exists("C:\\PCB\\NODE1\\PCBSTUFF.$$$")) << c.error;
    const std::string logged = "PCBSTUFF.KBD not written (error " + std::to_string(c.error) + ")";
    EXPECT_NE(tp.files.contents("C:\\PCB\\CALLER1")->find(logged), std::string::npos) << c.error;
    ASSERT_EQ(tp.system.failures.size(), 1u);
    EXPECT_NE(tp.system.failures[0].find("C:\\PCB\\NODE1\\PCBSTUFF.KBD could not be written"),
              std::string::npos);
    // Standard error names the files whose flags were lost, not just the file that could not be
    // written.
    EXPECT_NE(tp.system.failures[0].find("A.ZIP B.ZIP"), std::string::npos);
    const std::string told = sent();
    EXPECT_NE(told.find("Your flagged files could not be handed to the board"), std::string::npos);
    // The caller reads the message before his colours are reset.
    EXPECT_LT(told.find("could not be handed"), told.find(ansiEsc("[37;0m")));
  }
}

TEST_F(SessionEndTest, FlagCommandThatCannotBeRunIsLogged) {
  // A run result of -1 stands for a program that could not be started.
  struct NoPrograms : test::FakeSystem {
    int runProgram(const std::string&, const std::vector<std::string>&,
                   const platform::ProgramStreams&) override {
      return -1;
    }
  } system;
  platform::Platform p2{tp.files, tp.clock,   tp.display, tp.keyboard,
                        tp.link,  tp.printer, system,     tp.waiter};
  DoorSession other{p2};
  tp.files.addFile("C:\\PCB\\CALLER1", "");
  values.host.callerLogPath = "C:\\PCB\\CALLER1";
  other.takeValues(values);
  flag(other, {"A.ZIP", "B.ZIP"});
  // This session reads its environment from the local system and reports failures there, so the
  // fixture's tp.system plays no part in this test.
  system.env[kFlagCommandVariable] = "/srv/bbs/bin/queue-downloads";
  int status = -1;
  try {
    other.end(RunEnd::kFinished);
  } catch (const ProgramExit& exit) {
    status = exit.status;
  }
  EXPECT_EQ(status, kExitDone);  // PCBSTUFF.KBD holds the flags all the same
  // The caller log gets the program's name without its directory, while standard error below gets
  // the whole path.
  EXPECT_NE(tp.files.contents("C:\\PCB\\CALLER1")->find("Flag command not run: queue-downloads"),
            std::string::npos);
  ASSERT_EQ(system.failures.size(), 1u);
  EXPECT_NE(system.failures[0].find("/srv/bbs/bin/queue-downloads could not be run"),
            std::string::npos);
}

// A signal that ended the run gives 128 plus its number: 128 + 15 = 143 and 128 + 2 = 130. Signal
// 1 counts as a normal end, and a failure status is kept whatever the signal.
TEST_F(SessionEndTest, ExitStatusTellsHowTheRunEnded) {
  test::FakeStopSignals stops;
  DoorSession signalled{p, &stops};
  signalled.takeValues(values);
  const struct {
    int stop;
    int given;
    int status;
  } cases[] = {
      {0, kExitDone, 0},    {0, kExitFailed, 1},
      {1, kExitDone, 0},                           // the caller's line hung up: a session's end
      {15, kExitDone, 143},                        // the host ended the door
      {2, kExitDone, 130},  {15, kExitFailed, 1},  // the failure is the news
  };
  for (const auto& c : cases) {
    stops.signal = c.stop;
    tp.link.isOpen = true;
    int status = -1;
    try {
      // Throws, so the failing end on the next line is reached only in the rounds that ask for a
      // failure.
      if (c.given == kExitDone) signalled.end(RunEnd::kHangUp);
      signalled.end(RunEnd::kFailed, kExitFailed);
    } catch (const ProgramExit& exit) {
      status = exit.status;
    }
    EXPECT_EQ(status, c.status) << c.stop << " " << c.given;
  }
}

// A failure nothing in the run expected (here the files throw as the menu
// is read) ends it through the shutdown, never std::terminate: the caller,
// the caller log and standard error are told, the flagged files are still
// handed over, the caller's line is closed, and the status is 1.
TEST_F(SessionEndTest, AFailureNothingExpectedEndsThroughTheShutdown) {
  struct ThrowingFiles : test::ForwardingFiles {
    using ForwardingFiles::ForwardingFiles;
    int open(const std::string& path, int access, int share, int& handle) override {
      // Hits the menu file alone, so the logs and the stuff file can still be opened during the
      // shutdown. The test relies on the menu file's path containing KVMNU.
      if (path.find("KVMNU") != std::string::npos) throw std::bad_alloc();
      return ForwardingFiles::open(path, access, share, handle);
    }
  } files{tp.files};
  platform::Platform throwing{files,   tp.clock,   tp.display, tp.keyboard,
                              tp.link, tp.printer, tp.system,  tp.waiter};
  tp.files.addFile("C:\\PCB\\CALLER1", "");
  tp.files.addFile(values.displayFiles.menuFile, "THE MENU\r\n");
  values.host.callerLogPath = "C:\\PCB\\CALLER1";
  DoorSession other{throwing};
  other.takeValues(values);
  // The fixture started the clock of its own session only; this one needs its own before commands
  // run.
  other.terminal().startClock(60);
  flag(other, {"A.ZIP"});
  tp.link.isOpen = true;
  // Here the run's end comes back as a status instead of leaving as an exception.
  EXPECT_EQ(other.runToEnd([&] { other.runCommands(); }), kExitFailed);
  const std::string told = sent();
  EXPECT_NE(told.find("Internal error: not enough memory"), std::string::npos);
  EXPECT_LT(told.find("Internal error"), told.find(ansiEsc("[37;0m")));  // then the colour reset
  // The failure and the shutdown after it close the port once between them.
  EXPECT_EQ(tp.link.closes, 1);
  EXPECT_EQ(tp.files.contents(kStuffFile), "FLAG A.ZIP \r");
  EXPECT_NE(tp.files.contents("C:\\PCB\\CALLER1")->find("Internal error: not enough memory"),
            std::string::npos);
  ASSERT_EQ(tp.system.failures.size(), 1u);
  // One line with the program's prefix; the caller and the caller log get the same words.
  EXPECT_EQ(tp.system.failures[0], "korva: Internal error: not enough memory");
}

}  // namespace
}  // namespace korva::door
