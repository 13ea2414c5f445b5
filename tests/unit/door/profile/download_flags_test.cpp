/*
 * Checks flagging a profiled file for download and showing the list of top downloads. Flagged
 * names gather in t.flags, whose stuff text is the word FLAG followed by the names, with a space
 * after each. Both commands either write to the caller themselves or return a Refusal and leave
 * the message to the command loop, so the tests look at the returned value and the output
 * together.
 */
#include "door/profile/download_flags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/profile/listing_door.h"
#include "door/profile/profile_commands.h"

namespace korva::door {
namespace {

TEST(DownloadFlags, WholeNamesInTheStuffText) {
  // A name counts when it stands whole between spaces. B.ZIP must not be found inside AB.ZIP, nor
  // AB.ZI as its beginning, and the leading word FLAG is not a file name.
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
std::string flag(ListingDoor& t, const std::string& name, Refusal refusal = Refusal::kNone) {
  // The selected name and the shown name are set together, as after a profile of that file.
  t.profile.selectedFileName = name;
  t.profile.fileNameText = name;
  EXPECT_EQ(flagForDownload(t.door.context, t.profile, t.flags), refusal) << name;
  return t.sent();
}

TEST(DownloadFlags, FlaggingGrowsTheStuffText) {
  ListingDoor t;
  EXPECT_NE(flag(t, "AB.ZIP")
                .find("\r\nAB.ZIP will be flagged for download when the profile is completed.\r\n"),
            std::string::npos);
  EXPECT_EQ(t.profile.flaggedText, "Yes     ");
  // B.ZIP is the tail of AB.ZIP, which is flagged already, yet it must be taken as new; the repeat
  // below is what gets turned away.
  flag(t, "B.ZIP");
  EXPECT_NE(flag(t, "B.ZIP").find("B.ZIP has already been flagged!"), std::string::npos);
  EXPECT_EQ(t.flags.stuffText(), "FLAG AB.ZIP B.ZIP ");
  EXPECT_EQ(t.flags.names(), (std::vector<std::string>{"AB.ZIP", "B.ZIP"}));
  EXPECT_TRUE(t.door.terminal.held());

  // A file marked as flagged in the profile is turned away even though its name is not in t.flags,
  // and the stuff text stays as it was.
  t.profile.alreadyFlagged = true;
  EXPECT_NE(flag(t, "C.ZIP").find("C.ZIP has already been flagged!"), std::string::npos);
  EXPECT_EQ(t.flags.stuffText(), "FLAG AB.ZIP B.ZIP ");
}

TEST(DownloadFlags, NothingToFlag) {
  ListingDoor none;
  EXPECT_NE(flag(none, "").find("\r\nYou must (S)elect a file before (F)lagging for download.\r\n"),
            std::string::npos);

  // In utility mode the command loop tells why.
  ListingDoor local;
  local.door.settings.utilityMode = true;
  // Nothing is written here, as a message from both places would show twice.
  EXPECT_EQ(flag(local, "A.ZIP", Refusal::kNotInUtilityMode), "");
  EXPECT_TRUE(local.flags.empty());

  // A 0-byte file: its profile is shown again instead.
  ListingDoor empty;
  empty.door.settings.infoFile = "C:\\KORVA\\INFO";
  empty.fakes.files.addFile(empty.door.settings.infoFile, "THE PROFILE\r\n");
  // The size decides before anything is flagged, so the flags stay empty and the info file is what
  // the caller sees.
  empty.profile.zeroLengthFile = true;
  EXPECT_NE(flag(empty, "EMPTY.TXT").find("THE PROFILE"), std::string::npos);
  EXPECT_TRUE(empty.flags.empty());
}

TEST(TopDownloads, ShownOnlyWhenTheListExists) {
  // Without the list the command loop tells that the system has none.
  ListingDoor missing;
  // The directory exists but has no TOPDL in it, so the refusal is due to the missing list and not
  // to a missing directory.
  missing.fakes.files.addDirectory("C:\\KORVA");
  EXPECT_EQ(showTopDownloads(missing.door.context, MacroValues{}), Refusal::kNotOnThisSystem);
  EXPECT_EQ(missing.sent(), "");

  ListingDoor present;
  present.fakes.files.addFile("C:\\KORVA\\TOPDL", "THE TOP FILES\r\n");
  EXPECT_EQ(showTopDownloads(present.door.context, MacroValues{}), Refusal::kNone);
  EXPECT_NE(present.sent().find("THE TOP FILES"), std::string::npos);
  EXPECT_TRUE(present.door.terminal.held());
}

}  // namespace
}  // namespace korva::door
