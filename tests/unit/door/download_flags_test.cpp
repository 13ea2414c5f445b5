/*
 * Covers flagging a profiled file for download and showing the list of top downloads. Flagging
 * collects names in the session's stuff text, a command line that starts with FLAG and grows by
 * one name and a blank at a time. That text is also what a name is looked up in, so it both
 * carries the result and guards against duplicates. Refusals show a message and leave the text as
 * it was.
 */
#include "door/profile/download_flags.h"

#include <gtest/gtest.h>

#include <string>

#include "door/profile/profile_commands.h"
#include "listing_door.h"

namespace korva::door {
namespace {

// A name matches only as a whole word, so neither B.ZIP nor AB.ZI is found in "FLAG AB.ZIP ". The
// leading FLAG is the command and does not count as a name.
TEST(DownloadFlags, WholeNamesInTheStuffText) {
  struct Case {
    std::string stuff, name;
    bool flagged;
  } cases[] = {
      {"", "A.ZIP", false},
      {"FLAG A.ZIP ", "A.ZIP", true},
      {"FLAG AB.ZIP ", "B.ZIP", false},
      {"FLAG AB.ZIP ", "AB.ZI", false},
      {"FLAG A.ZIP B.ZIP ", "B.ZIP", true},
      {"FLAG X ", "FLAG", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isFlaggedInStuffText(c.stuff, c.name), c.flagged) << c.stuff << "|" << c.name;
  }
}

// F after a profile of `name`.
std::string flag(ListingDoor& t, const std::string& name) {
  t.door.profile.selectedFileName = name;
  t.door.profile.fileNameText = name;
  flagForDownload(t.door);
  return t.sent();
}

TEST(DownloadFlags, FlaggingGrowsTheStuffText) {
  ListingDoor t;
  EXPECT_NE(flag(t, "AB.ZIP")
                .find("\r\nAB.ZIP will be flagged for download when the profile is completed.\r\n"),
            std::string::npos);
  EXPECT_EQ(t.door.profile.flaggedText, "Yes     ");
  // B.ZIP is the tail of AB.ZIP and must still be added. The second try finds it and changes
  // nothing, so the text ends as "FLAG AB.ZIP B.ZIP ".
  flag(t, "B.ZIP");
  EXPECT_NE(flag(t, "B.ZIP").find("B.ZIP has already been flagged!"), std::string::npos);
  EXPECT_EQ(t.door.session.stuffText, "FLAG AB.ZIP B.ZIP ");
  EXPECT_TRUE(t.door.session.pauseBeforeMenu);

  // This field alone is enough to refuse: C.ZIP is not in the stuff text, yet it is reported as
  // flagged and not added.
  t.door.profile.alreadyFlagged = true;
  EXPECT_NE(flag(t, "C.ZIP").find("C.ZIP has already been flagged!"), std::string::npos);
  EXPECT_EQ(t.door.session.stuffText, "FLAG AB.ZIP B.ZIP ");
}

// In the two cases that do have a file name, the stuff text has to stay empty, so nothing is
// queued for download by a refused request.
TEST(DownloadFlags, NothingToFlag) {
  ListingDoor none;
  none.door.session.commandInput = "F";
  EXPECT_NE(flag(none, "").find("\r\nYou must (S)elect a file before (F)lagging for download.\r\n"),
            std::string::npos);

  ListingDoor local;
  local.door.session.utilityMode = true;
  local.setUp();
  local.door.session.commandInput = "F";
  EXPECT_NE(flag(local, "A.ZIP").find("(F) is not available in /L local command mode."),
            std::string::npos);
  EXPECT_EQ(local.door.session.stuffText, "");

  // A 0-byte file: its profile is shown again instead.
  ListingDoor empty;
  empty.door.session.infoFile = "C:\\KORVA\\INFO";
  empty.fakes.files.addFile(empty.door.session.infoFile, "THE PROFILE\r\n");
  empty.door.profile.zeroLengthFile = true;
  EXPECT_NE(flag(empty, "EMPTY.TXT").find("THE PROFILE"), std::string::npos);
  EXPECT_EQ(empty.door.session.stuffText, "");
}

TEST(TopDownloads, ShownOnlyWhenTheListExists) {
  ListingDoor missing;
  missing.door.session.commandInput = "T";
  showTopDownloads(missing.door);
  EXPECT_NE(missing.sent().find("(T) Menu Selection is not available on this system."),
            std::string::npos);

  ListingDoor present;
  // The list being there is what decides; no menu letter is set in this case.
  present.fakes.files.addFile("C:\\KORVA\\TOPDL", "THE TOP FILES\r\n");
  showTopDownloads(present.door);
  EXPECT_NE(present.sent().find("THE TOP FILES"), std::string::npos);
  EXPECT_TRUE(present.door.session.pauseBeforeMenu);
}

}  // namespace
}  // namespace korva::door
