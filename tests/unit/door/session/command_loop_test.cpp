/*
 * Drives the door's command loop from typed keys to the bytes the caller receives. The fixture
 * prepares the prompt, the menu and help files and an empty transfer log; run() then feeds a whole
 * key sequence to the loop and hands back the output, which the tests search for prompts, colours
 * and refusals. Changes to `values` are followed by takeValues() before the loop runs. A key
 * sequence has to answer each prompt and pause exactly and end with an Enter at the command
 * prompt, which ends the run.
 */
#include "door/session/command_loop.h"

#include <gtest/gtest.h>

#include "door/session/session_fixture.h"

namespace korva::door {
namespace {

const std::string kCommandPrompt = "Command (Enter=Quit)? ";
const std::string kPause = "Press (Enter) to continue? ";

class CommandLoopTest : public SessionTest {
 protected:
  // Gives each test a working board: a menu and a help text that can be counted in the output, and
  // an open log, so that the commands that need the log are not refused for lack of it.
  CommandLoopTest() {
    values.config.record.commandPrompt = kCommandPrompt;
    takeValues();
    tp.files.addFile(values.displayFiles.menuFile, "THE MENU\r\n");
    tp.files.addFile(values.displayFiles.helpFile, "THE HELP\r\n");
    openLog("");
  }

  void openLog(const std::string& log) {
    tp.files.addFile(values.config.record.transferLogPath, log);
    session.transferLog().open(values.config.record.transferLogPath);
  }

  // Types the commands, runs the loop until the run ends, and returns what
  // the caller received.
  std::string run(const std::string& typed) {
    tp.link.receive(typed);
    // Leaving the loop ends the whole run, so the call goes through endsRun instead of being
    // expected to return.
    EXPECT_TRUE(endsRun([&] { session.runCommands(); }));
    // Leftover input means that a pause or prompt the test counted on did not come. One Enter too
    // many in `typed` fails here.
    EXPECT_TRUE(tp.link.incoming.empty());
    return sent();
  }
  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    // The search resumes one character after the last hit, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

TEST_F(CommandLoopTest, EnterAloneEndsTheDoor) {
  values.host.drop.ripGraphics = true;
  takeValues();
  const std::string bytes = run("\r");
  EXPECT_EQ(count(bytes, "THE MENU"), 1);
  EXPECT_NE(bytes.find(ansiEsc("[1;33;40m") + kCommandPrompt), std::string::npos);
  // With ripGraphics set, the sequence has to stand on a line of its own, with a line end on both
  // sides.
  EXPECT_NE(bytes.find("\r\n!|*\r\n"), std::string::npos);
  EXPECT_EQ(tp.link.closes, 1);
}

TEST_F(CommandLoopTest, ExpertModeHidesTheMenuAndLeavingItPausesFirst) {
  // The keys are x to turn expert mode on, X to turn it off, Enter for the pause and Enter to
  // quit. That makes three command prompts, since the pause is not one of them.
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
  // Each help command is followed by one Enter for its pause; the last Enter quits.
  const std::string bytes = run("?\r\rH\r\r\r");
  EXPECT_EQ(count(bytes, "THE HELP"), 2);
  EXPECT_EQ(count(bytes, kPause), 2);
}

TEST_F(CommandLoopTest, PauseIsAskedOnlyWhenTheMenuWillShow) {
  // The menu text is still in the file store from the constructor, so it is the flag that keeps
  // the menu away. Without a menu to protect the help text from, the second Enter already quits.
  values.displayFiles.menuFileExists = false;
  takeValues();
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
    // Colour sequences run from ESC to "m" and take no column on the screen, so they are cut out
    // before the line is measured.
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
  // The rest of the test reads on from `at`, which is meaningless if the refusal was not found, so
  // the test stops here.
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
  // The second row meets two reasons at once and shows that utility mode is reported first. A
  // closed log and a listing switched off in the configuration share one wording.
  const Case cases[] = {
      {true, true, 0, "(Y) is not available in /L local command mode."},
      {true, false, 1, "(Y) is not available in /L local command mode."},
      {false, false, 0, "(Y) Menu Selection is not available on this system."},
      {false, true, 1, "(Y) Menu Selection is not available on this system."},
  };
  for (const Case& c : cases) {
    values.commandLine.utilityMode = c.utility;
    values.config.record.ownListingOff = c.ownListingOff;
    // The loop goes by the modes, not by the raw record, so they have to be derived again after
    // ownListingOff changes.
    values.config.modes = doorModesOf(values.config.record);
    takeValues();
    if (c.logOpen) {
      session.transferLog().open(values.config.record.transferLogPath);
    } else {
      session.transferLog().close();
    }
    // The run before this one closed the link; it has to be open again before the next keys are
    // sent.
    tp.link.isOpen = true;
    const std::string bytes = run("Y\r\r\r");
    EXPECT_NE(bytes.find("\a" + ansiEsc("[1;31;40m") + c.message + "\r\n"), std::string::npos)
        << c.message;
    EXPECT_EQ(count(bytes, "(D)ownloads"), 0);
  }
}

TEST_F(CommandLoopTest, RefusalsOfTheZippySearch) {
  values.zippyAllowed = false;
  takeValues();
  std::string bytes = run("Z\r\r\r");
  EXPECT_NE(bytes.find("(Z) Menu Selection is not available.\r\n"), std::string::npos);
  tp.link.isOpen = true;
  // zippyAllowed is still false here, yet the wording changes, so a closed log is reported ahead
  // of a search that is not allowed.
  session.transferLog().close();
  bytes = run("Z\r\r\r");
  EXPECT_NE(bytes.find("(Z) Menu Selection is not available on this system.\r\n"),
            std::string::npos);
}

TEST_F(CommandLoopTest, ZippyEndsAtTheLoopWhenTheLogCannotBeRead) {
  openLog(std::string(13000, 'A') + "\r\n");  // a line longer than a chunk
  tp.files.addFile(values.host.callerLogPath, "");
  // After the read error one Enter answers the pause and the last one quits. The search question
  // is not asked again; control goes back to the command prompt.
  const std::string bytes = run("Z\rA\r\r\r");
  EXPECT_NE(bytes.find("file read!"), std::string::npos);
  EXPECT_EQ(count(bytes, "Search for? "), 1);
  EXPECT_EQ(count(bytes, kCommandPrompt), 2);
}

TEST_F(CommandLoopTest, EmptyAnswersReturnToThePrompt) {
  const std::string bytes = run("Y\r\rZ\r\r\r");
  // The answer field is drawn first and the cursor then moved back into it. "( )" is 3 wide, so 2
  // steps left land on the blank; the 25-character field is 27 wide and needs 26.
  EXPECT_NE(bytes.find(ansiEsc("[1;33m") + "( )" + ansiEsc("[2D")), std::string::npos);
  EXPECT_NE(bytes.find(ansiEsc("[1;33m") + "(" + std::string(25, ' ') + ")" + ansiEsc("[26D")),
            std::string::npos);
  // The prompts are those for Y, Z and the final Enter. An empty answer returns without a pause,
  // or the keys would not come out even.
  EXPECT_EQ(count(bytes, kCommandPrompt), 3);
}

TEST_F(CommandLoopTest, OnlyTheFirstLetterSelectsTheCommand) {
  values.config.modes.database = DatabaseUse::kDatabaseAlone;
  takeValues();
  int kvdbmLock = -1;  // a kvdbm at work
  // Holding the lock makes S stop with a message of its own, which proves that "SX" ran S. Without
  // the lock there would be nothing to recognise, hence ASSERT.
  ASSERT_EQ(tp.files.lockExclusive("C:\\KORVA", kvdbmLock), platform::kOk);
  tp.files.addFile("C:\\KORVA\\KORVA.DBM", "");
  const std::string bytes = run("SX\r\r");
  EXPECT_NE(bytes.find("The database is being updated.  Try again in a few minutes."),
            std::string::npos);
  // X as a second letter would have switched expert mode.
  EXPECT_EQ(count(bytes, "Expert mode"), 0);
}

TEST(NotAvailable, Wordings) {
  struct Case {
    Refusal refusal;
    std::string message;
  };
  const Case cases[] = {
      {Refusal::kNotAvailable, "(T) Menu Selection is not available."},
      {Refusal::kNotOnThisSystem, "(T) Menu Selection is not available on this system."},
      {Refusal::kNotInUtilityMode, "(T) is not available in /L local command mode."},
  };
  for (const Case& c : cases) EXPECT_EQ(notAvailableText("T", c.refusal), c.message);
}

// A command the board cannot give: the loop says so with the bell, and the
// next menu waits for Enter.
TEST_F(CommandLoopTest, RefusedCommandsAreToldAndTheMenuWaits) {
  const std::string bytes = run("T\r\r\r");
  EXPECT_NE(bytes.find(ansiEsc("[0;37;40m") + "\r\n\a" + ansiEsc("[1;31;40m") +
                       "(T) Menu Selection is not available on this system.\r\n"),
            std::string::npos)
      << bytes;
  EXPECT_EQ(count(bytes, kPause), 1);
  EXPECT_LT(bytes.find("not available"), bytes.find(kPause));
}

}  // namespace
}  // namespace korva::door
