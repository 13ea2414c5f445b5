#include "door/session/command_loop.h"

#include <gtest/gtest.h>

#include "door/session/session_fixture.h"

namespace korva::door {
namespace {

const std::string kCommandPrompt = "Command (Enter=Quit)? ";
const std::string kPause = "Press (Enter) to continue? ";

class CommandLoopTest : public DoorIoTest {
 protected:
  CommandLoopTest() {
    Session& s = door.session;
    s.programDir = "C:\\KORVA\\";
    s.menuFile = "C:\\KORVA\\KVMNU";
    s.helpFile = "C:\\KORVA\\KVHLP";
    s.menuFileExists = true;
    s.config.commandPrompt = kCommandPrompt;
    s.config.listingPrompt = "(D)ownloads, (U)ploads, (A)ll? ";
    s.config.zippyPrompt = "Search for? ";
    s.transferLogOpen = true;
    s.zippyAllowed = true;
    s.callerName = "JOHN DOE                 ";
    tp.files.addFile(s.menuFile, "THE MENU\r\n");
    tp.files.addFile(s.helpFile, "THE HELP\r\n");
  }

  // Types the commands, runs the loop until the run ends, and returns what
  // the caller received.
  std::string run(const std::string& typed) {
    tp.link.receive(typed);
    EXPECT_TRUE(endsRun([&] { commandLoop(door); }));
    EXPECT_TRUE(tp.link.incoming.empty());
    return sent();
  }
  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

TEST_F(CommandLoopTest, EnterAloneEndsTheDoor) {
  door.session.ripGraphics = true;
  door.setUpTerminal();
  const std::string bytes = run("\r");
  EXPECT_EQ(count(bytes, "THE MENU"), 1);
  EXPECT_NE(bytes.find(ansiEsc("[1;33;40m") + kCommandPrompt), std::string::npos);
  EXPECT_NE(bytes.find("\r\n!|*\r\n"), std::string::npos);
  EXPECT_EQ(tp.link.closes, 1);
}

TEST_F(CommandLoopTest, ExpertModeHidesTheMenuAndLeavingItPausesFirst) {
  const std::string bytes = run("x\rX\r\r\r");
  EXPECT_NE(bytes.find(ansiEsc("[1;37;40m") + "Expert mode is now ON\r\n"), std::string::npos);
  EXPECT_NE(bytes.find(ansiEsc("[1;37;40m") + "Expert mode is now OFF\r\n"), std::string::npos);
  // The menu before X, none in expert mode, then the pause and the menu.
  EXPECT_EQ(count(bytes, "THE MENU"), 2);
  EXPECT_EQ(count(bytes, kPause), 1);
  EXPECT_LT(bytes.find("now OFF"), bytes.find(kPause));
  EXPECT_LT(bytes.find(kPause), bytes.rfind("THE MENU"));
  EXPECT_EQ(count(bytes, kCommandPrompt), 3);
}

TEST_F(CommandLoopTest, HelpAndQuestionMarkShowTheHelpFile) {
  const std::string bytes = run("?\r\rH\r\r\r");
  EXPECT_EQ(count(bytes, "THE HELP"), 2);
  EXPECT_EQ(count(bytes, kPause), 2);
}

TEST_F(CommandLoopTest, PauseIsAskedOnlyWhenTheMenuWillShow) {
  door.session.menuFileExists = false;
  const std::string bytes = run("H\r\r");
  EXPECT_EQ(count(bytes, "THE HELP"), 1);
  EXPECT_EQ(count(bytes, kPause), 0);
  EXPECT_EQ(count(bytes, "THE MENU"), 0);
}

TEST_F(CommandLoopTest, ProgramInformation) {
  const std::string bytes = run("P\r\r\r");
  EXPECT_NE(bytes.find(ansiEsc("[1;36;40m") + "KORVA File Transfer Profile for PCBoard 2.2\r\n"),
            std::string::npos);
  EXPECT_EQ(count(bytes, kPause), 1);
  // Every line fits in 79 columns: a longer one wraps on an 80-column
  // terminal and overwrites the status lines of the local screen.
  const size_t from = bytes.find("KORVA File Transfer Profile");
  const std::string shown = bytes.substr(from, bytes.find(kPause) - from);
  size_t start = 0;
  for (size_t end = shown.find("\r\n"); end != std::string::npos;
       start = end + 2, end = shown.find("\r\n", start)) {
    std::string line = shown.substr(start, end - start);
    for (size_t esc = line.find('\x1b'); esc != std::string::npos; esc = line.find('\x1b'))
      line.erase(esc, line.find('m', esc) - esc + 1);
    EXPECT_LE(line.size(), 79u) << line;
  }
}

TEST_F(CommandLoopTest, ListingAProfileNeedsASelectedFile) {
  const std::string bytes = run("L\r\r\r");
  const std::string refusal =
      "\a" + ansiEsc("[1;31;40m") + "(L) Menu Selection is not available.\r\n";
  const size_t at = bytes.find(refusal);
  ASSERT_NE(at, std::string::npos) << bytes;
  const std::string second = ansiEsc("[0;37;40m") + "\r\n" + ansiEsc("[1;37;40m") +
                             "You must (S)elect a file before (L)isting the profile.\r\n";
  EXPECT_EQ(bytes.substr(at + refusal.size(), second.size()), second);
  EXPECT_EQ(count(bytes, kPause), 1);
}

TEST_F(CommandLoopTest, RefusalsOfTheTransferListing) {
  struct Case {
    bool utility;
    bool logOpen;
    uint8_t ownListingOff;
    std::string message;
  };
  const Case cases[] = {
      {true, true, 0, "(Y) is not available in /L local command mode."},
      {true, false, 1, "(Y) is not available in /L local command mode."},
      {false, false, 0, "(Y) Menu Selection is not available on this system."},
      {false, true, 1, "(Y) Menu Selection is not available on this system."},
  };
  for (const Case& c : cases) {
    door.session.utilityMode = c.utility;
    door.setUpTerminal();
    door.session.transferLogOpen = c.logOpen;
    door.session.config.ownListingOff = c.ownListingOff;
    tp.link.isOpen = true;
    const std::string bytes = run("Y\r\r\r");
    EXPECT_NE(bytes.find("\a" + ansiEsc("[1;31;40m") + c.message + "\r\n"), std::string::npos)
        << c.message;
    EXPECT_EQ(count(bytes, "(D)ownloads"), 0);
    EXPECT_FALSE(door.session.refusedInUtilityMode);
    EXPECT_FALSE(door.session.refusedOnThisSystem);
  }
}

TEST_F(CommandLoopTest, RefusalsOfTheZippySearch) {
  door.session.zippyAllowed = false;
  std::string bytes = run("Z\r\r\r");
  EXPECT_NE(bytes.find("(Z) Menu Selection is not available.\r\n"), std::string::npos);
  tp.link.isOpen = true;
  door.session.transferLogOpen = false;
  bytes = run("Z\r\r\r");
  EXPECT_NE(bytes.find("(Z) Menu Selection is not available on this system.\r\n"),
            std::string::npos);
}

TEST_F(CommandLoopTest, ZippyEndsAtTheLoopWhenTheLogCannotBeRead) {
  Session& s = door.session;
  s.config.transferLogPath = "C:\\PCB\\DOWNLOAD.TXT";
  const std::string log = std::string(13000, 'A') + "\r\n";  // a line longer than a chunk
  tp.files.addFile(s.config.transferLogPath, log);
  s.transferLogHandle = door.files.openFile(s.config.transferLogPath, 0, 4);
  s.transferLogLength = static_cast<int64_t>(log.size());
  tp.files.addFile("C:\\CALLER", "");
  s.callerLogPath = "C:\\CALLER";
  door.setUpTerminal();
  const std::string bytes = run("Z\rA\r\r\r");
  EXPECT_NE(bytes.find("file read!"), std::string::npos);
  EXPECT_EQ(count(bytes, "Search for? "), 1);
  EXPECT_EQ(count(bytes, kCommandPrompt), 2);
}

TEST_F(CommandLoopTest, EmptyAnswersReturnToThePrompt) {
  const std::string bytes = run("Y\r\rZ\r\r\r");
  EXPECT_NE(bytes.find(ansiEsc("[1;33m") + "( )" + ansiEsc("[2D")), std::string::npos);
  EXPECT_NE(bytes.find(ansiEsc("[1;33m") + "(" + std::string(25, ' ') + ")" + ansiEsc("[26D")),
            std::string::npos);
  EXPECT_EQ(count(bytes, kCommandPrompt), 3);
  EXPECT_EQ(door.session.requestKind, 2);
}

TEST_F(CommandLoopTest, OnlyTheFirstLetterSelectsTheCommand) {
  door.session.usesDatabase = true;
  tp.files.addFile("C:\\KORVA\\KORVA.DBM", "");
  const std::string bytes = run("SX\r\r");
  EXPECT_NE(bytes.find("The database is being updated.  Try again in a few minutes."),
            std::string::npos);
  EXPECT_EQ(count(bytes, "Expert mode"), 0);
}

TEST_F(CommandLoopTest, NotAvailableWordings) {
  struct Case {
    bool utility;
    bool thisSystem;
    std::string message;
  };
  const Case cases[] = {
      {false, false, "(T) Menu Selection is not available."},
      {false, true, "(T) Menu Selection is not available on this system."},
      {true, false, "(T) is not available in /L local command mode."},
      {true, true, "(T) is not available in /L local command mode."},
  };
  door.session.commandInput = "T";
  for (const Case& c : cases) {
    door.session.refusedInUtilityMode = c.utility;
    door.session.refusedOnThisSystem = c.thisSystem;
    door.session.pauseBeforeMenu = false;
    showNotAvailable(door);
    EXPECT_EQ(sent(), ansiEsc("[0;37;40m") + "\r\n\a" + ansiEsc("[1;31;40m") + c.message + "\r\n");
    EXPECT_TRUE(door.session.pauseBeforeMenu);
    EXPECT_FALSE(door.session.refusedInUtilityMode);
    EXPECT_FALSE(door.session.refusedOnThisSystem);
  }
}

}  // namespace
}  // namespace korva::door
