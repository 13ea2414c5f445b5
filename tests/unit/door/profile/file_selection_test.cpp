#include <gtest/gtest.h>

#include "door/profile/profile_fixture.h"
#include "platform/files.h"
#include "support/forwarding_files.h"
#include "support/manager_open.h"

namespace korva::door {
namespace {

class FileSelection : public ProfileFixture {
 protected:
  // A kvdbm at work: it holds the directory's lock, then makes its marker.
  void kvdbmAtWork() {
    int lock = -1;
    ASSERT_EQ(tp.files.lockExclusive("C:\\KORVA", lock), platform::kOk);
    tp.files.addFile("C:\\KORVA\\KORVA.DBM", "");
  }
};

constexpr const char* kBusy = "The database is being updated.  Try again in a few minutes.";
constexpr const char* kStale = "KORVA.DBM left by a stopped KVDBM: database read";

TEST_F(FileSelection, UpdateMarkerRefusesBeforeAnyPrompt) {
  kvdbmAtWork();
  EXPECT_FALSE(select());
  std::string out = sent();
  EXPECT_NE(out.find(kBusy), std::string::npos);
  EXPECT_EQ(out.find("Filename?"), std::string::npos);
  EXPECT_TRUE(door.terminal.held());
  EXPECT_FALSE(door.database.isOpen());
}

// KORVA.DBM left by a kvdbm that was killed (no kvdbm holds the directory):
// the database is read, and the caller log says so once a session.
TEST_F(FileSelection, AMarkerNoKvdbmHoldsIsStale) {
  tp.files.addFile("C:\\KORVA\\KORVA.DBM", "");
  type("FILE.ZIP");
  EXPECT_FALSE(select());
  EXPECT_NE(sent().find("Name FILE.ZIP by"), std::string::npos);
  type("FILE.ZIP");
  EXPECT_FALSE(select());
  EXPECT_NE(sent().find("Name FILE.ZIP by"), std::string::npos);
  const std::string log = callerLog();
  ASSERT_NE(log.find(kStale), std::string::npos);
  EXPECT_EQ(log.find(kStale, log.find(kStale) + 1), std::string::npos);
  EXPECT_TRUE(tp.files.exists("C:\\KORVA\\KORVA.DBM"));  // the door deletes nothing of kvdbm's
}

// Where the file system cannot tell whether a kvdbm holds the directory,
// the marker is taken at its word.
TEST_F(FileSelection, AMarkerWhoseLockCannotBeToldRefuses) {
  struct Untold : test::ForwardingFiles {
    using ForwardingFiles::ForwardingFiles;
    int lockHeld(const std::string&, bool&) override { return platform::kOtherError; }
  } files{tp.files};
  platform::Platform untold{files,   tp.clock,   tp.display, tp.keyboard,
                            tp.link, tp.printer, tp.system,  tp.waiter};
  CommandDoor other{untold, caller(), boardSettings()};
  tp.files.addFile("C:\\KORVA\\KORVA.DBM", "");
  EXPECT_TRUE(other.database.beingUpdated(other.context));
  tp.files.remove("C:\\KORVA\\KORVA.DBM");
  EXPECT_FALSE(other.database.beingUpdated(other.context));
}

TEST_F(FileSelection, DatabaseHeldByTheManagerRefusesToo) {
  int held = -1;
  // The handle stays open through the call below, so the door meets a database that is in use.
  ASSERT_EQ(tp.files.open(kDatabase, platform::kReadWrite, platform::kCompatibility, held), 0);
  EXPECT_FALSE(select());
  EXPECT_NE(sent().find(kBusy), std::string::npos);
}

TEST_F(FileSelection, MissingDatabaseEndsTheRun) {
  tp.files.remove(kDatabase);
  // Unlike a busy database, a missing one is fatal and ends in ProgramExit.
  EXPECT_TRUE(select());
  std::string expected = std::string("Error: ") + kDatabase + " (File not found)";
  EXPECT_NE(sent().find(expected), std::string::npos);
  EXPECT_NE(callerLog().find(expected), std::string::npos);
}

TEST_F(FileSelection, RefusalsAskAgainAndAreLogged) {
  door.settings.blockedNames = {"*.GIF", "SECRET.*"};
  door.settings.defaultExtension = "ZIP";  // the host's value without its dot
  const struct {
    const char* typed;
    const char* message;
  } cases[] = {
      {"CON.TXT", "(CON.TXT) is an invalid filename!"},
      {"con.txt", "(CON.TXT) is an invalid filename!"},
      {"DIR/X", "(DIR/X.ZIP) is an invalid filename!"},
      {"..", "(..) is an invalid filename!"},
      {"PIC.GIF", "Transfer Profile is not permitted on (PIC.GIF)"},
      {"holiday pic.gif", "Transfer Profile is not permitted on (HOLIDAY PIC.GIF)"},
      {"SECRET.", "Transfer Profile is not permitted on (SECRET.)"},
      {"MISSING", "(MISSING.ZIP) not found on disk!"},
      // Any name is a name, shown whole (in capitals, as every answer is).
      {"A.B.C", "(A.B.C) not found on disk!"},
      {"linux-kernel-6.1.tar.gz", "(LINUX-KERNEL-6.1.TAR.GZ) not found on disk!"},
  };
  for (const auto& c : cases) {
    type(c.typed);
    type("");
    EXPECT_FALSE(select()) << c.typed;
    std::string out = sent();
    size_t message = out.find(c.message);
    EXPECT_NE(message, std::string::npos) << c.typed;
    // After the refusal the caller is asked again.
    EXPECT_NE(out.find("Filename?", message), std::string::npos) << c.typed;
    EXPECT_NE(callerLog().find(c.message), std::string::npos) << c.typed;
    EXPECT_FALSE(door.database.isOpen()) << c.typed;
    EXPECT_EQ(tp.files.openHandleCount(), 1) << c.typed;  // only the caller log
  }
}

TEST_F(FileSelection, ANameStartingWithADotIsTheHostsWhereTheHostSaysSo) {
  door.settings.defaultExtension = ".ZIP";
  type(".profile");
  type("");
  EXPECT_FALSE(select());
  EXPECT_NE(sent().find("(.PROFILE) not found on disk!"), std::string::npos);
  door.settings.icyAreas = true;  // icy_board keeps each area's file base in ".icy"
  type(".icy");
  type("");
  EXPECT_FALSE(select());
  EXPECT_NE(sent().find("(.ICY) is an invalid filename!"), std::string::npos);
}

TEST_F(FileSelection, DefaultExtensionAndAcceptedName) {
  door.settings.defaultExtension = ".ZIP";
  // Small letters are raised to capitals, so this becomes FILE.ZIP once the extension is on.
  type("file");
  EXPECT_FALSE(select());
  std::string out = sent();
  EXPECT_NE(out.find("Checking transfer profile request.  Please wait, JOHN ..."),
            std::string::npos);
  EXPECT_NE(out.find("Name FILE.ZIP by"), std::string::npos);
  EXPECT_EQ(lastProfile.selectedFileName, "FILE.ZIP");
}

// A caller at the name or the password prompt must not keep the manager's
// nightly update out: at every key the manager could open KORVA.DAT.
TEST_F(FileSelection, DatabaseIsClosedWhileTheCallerTypes) {
  tp.files.addFile(kSecurityList, ",FILE.ZIP,0,SESAME\r\n");
  int keys = 0, held = 0;
  // The hook runs before each key is taken and tries the database as the manager would.
  tp.link.beforeReceive = [&] {
    ++keys;
    if (!test::managerCouldOpen(tp.files, kDatabase)) ++held;
  };
  type("FILE.ZIP");
  type("SESAME");
  EXPECT_FALSE(select());
  EXPECT_NE(sent().find("Name FILE.ZIP by"), std::string::npos);
  // FILE.ZIP and Enter are 9 keys, SESAME and Enter 7. The count proves that the hook ran at both
  // prompts, without which zero held keys would mean nothing.
  EXPECT_EQ(keys, 16);
  EXPECT_EQ(held, 0);
}

TEST_F(FileSelection, ManagerStartingDuringThePromptIsToldAsBusy) {
  // The manager takes the database while the caller types the name: the
  // lookup finds it held and the caller is told to come back.
  tp.link.beforeReceive = [&] {
    if (tp.link.incoming.size() == 1) kvdbmAtWork();
  };
  type("FILE.ZIP");
  EXPECT_FALSE(select());
  const std::string out = sent();
  EXPECT_NE(out.find(kBusy), std::string::npos);
  EXPECT_EQ(out.find("Name FILE.ZIP by"), std::string::npos);
  EXPECT_FALSE(door.database.isOpen());
}

TEST_F(FileSelection, DirectNameIsUsedOnce) {
  type("");
  EXPECT_FALSE(select("NOPE.ZIP"));
  std::string out = sent();
  size_t refusal = out.find("(NOPE.ZIP) not found on disk!");
  ASSERT_NE(refusal, std::string::npos);
  EXPECT_EQ(out.find("Filename?"), out.find("Filename?", refusal));  // no prompt before it
}

TEST_F(FileSelection, EmptyAnswerInPpeModeEndsTheRun) {
  door.settings.ppeMode = true;
  type("");
  EXPECT_TRUE(select());
}

// A request refused on its way (here a wrong password for a file of another
// area) leaves the profile shown last as it was: L shows it and F flags it,
// never the refused file's path or facts under the shown file's name.
TEST_F(FileSelection, ARefusedRequestLeavesTheShownProfileWhole) {
  tp.files.addFile(kPathList, "C:\\FILES\\\r\nD:\\SAFE\\\r\n");
  tp.files.addFile("D:\\SAFE\\LOCKED.ZIP", "y");
  tp.files.addFile(kSecurityList, "D:\\SAFE\\,LOCKED.ZIP,0,SESAME\r\n");
  type("FILE.ZIP");
  EXPECT_FALSE(select());
  ASSERT_EQ(lastProfile.selectedFileName, "FILE.ZIP");
  const ProfileValues shown = lastProfile;

  type("LOCKED.ZIP");
  type("WRONG");
  type("");
  EXPECT_FALSE(select());
  EXPECT_NE(sent().find("Incorrect Profile Password for File (LOCKED.ZIP)"), std::string::npos);
  EXPECT_EQ(lastProfile.selectedFileName, "FILE.ZIP");
  EXPECT_EQ(lastProfile.foundPath, shown.foundPath);
  EXPECT_EQ(lastProfile.passwordGuarded, shown.passwordGuarded);
  EXPECT_EQ(lastProfile.fileSizeText, shown.fileSizeText);
  EXPECT_EQ(lastProfile.fileNameText, shown.fileNameText);
}

TEST_F(FileSelection, UtilityModeSkipsTheDiskChecks) {
  door.settings.utilityMode = true;
  door.caller.line.utilityMode = true;
  door.caller.line.remote = false;
  door.caller.flags.displayOn = true;
  // The door has to take the caller again after the line settings change, here from a remote
  // caller to the local keyboard.
  door.takeCaller();
  tp.keyboard.type("GONE.ZIP\r");
  // GONE.ZIP is in the database but in no download area, so only a skipped disk check lets it
  // through.
  writeDatabase({test::transferRecord("GONE.ZIP", "ANN", 100, 4, 200)});
  EXPECT_FALSE(select());
  EXPECT_EQ(lastProfile.selectedFileName, "GONE.ZIP");
  EXPECT_EQ(lastProfile.downloadsText, "4           ");
}

}  // namespace
}  // namespace korva::door
