/*
 * Checks the list of files flagged for download and the commands that fill it. DownloadFlags keeps
 * the names in order and builds from them the FLAG line for the host; flagForDownload decides
 * whether a profiled file joins the list and tells the caller. The command tests run on a
 * ListingDoor, whose profile, flags and sent text carry over from one call to the next. The last
 * test shows the top downloads list through the same door.
 */
#include "door/profile/download_flags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/profile/listing_door.h"
#include "door/profile/profile_commands.h"

namespace korva::door {
namespace {

TEST(DownloadFlags, WholeNamesInAnyCase) {
  DownloadFlags flags;
  EXPECT_FALSE(flags.has("A.ZIP"));
  EXPECT_EQ(flags.stuffText(), "");
  flags.add("AB.ZIP");
  flags.add("game.zip");
  // The tail and the head of a flagged name, and the command word of the stuff text, must not
  // count as names; a plain text search in "FLAG AB.ZIP game.zip " would find all three.
  EXPECT_FALSE(flags.has("B.ZIP"));
  EXPECT_FALSE(flags.has("AB.ZI"));
  EXPECT_FALSE(flags.has("FLAG"));
  EXPECT_TRUE(flags.has("AB.ZIP"));
  EXPECT_TRUE(flags.has("GAME.ZIP"));  // one name in any case
  EXPECT_EQ(flags.stuffText(), "FLAG AB.ZIP game.zip ");
}

TEST(DownloadFlags, NamesTheHostWouldSplitAreNotStuffed) {
  const struct {
    const char* name;
    char separator;
  } cases[] = {{"linux-kernel-6.1.tar.gz", '\0'},
               {"My Long Document Name.pdf", ' '},
               {"a;del *.*", ';'},
               {"a,b.zip", ','},
               {"x+y=[z].zip", '\0'}};
  // The character returned is the one that would end the name; '\0' means the name can be stuffed
  // whole. Plus, equals and brackets do not split a name.
  for (const auto& c : cases) EXPECT_EQ(stuffSeparatorIn(c.name), c.separator) << c.name;
  DownloadFlags flags;
  flags.add("two words.zip");
  EXPECT_FALSE(flags.empty());
  // With no name fit to stuff the text is wholly empty, without even the word FLAG, although the
  // list itself is not.
  EXPECT_EQ(flags.stuffText(), "");  // no PCBSTUFF.KBD for it alone
  flags.add(std::string(200, 'n') + ".zip");
  EXPECT_EQ(flags.stuffText(), "FLAG " + std::string(200, 'n') + ".zip ");
  // The list keeps what the stuff text leaves out, in the order of adding.
  EXPECT_EQ(flags.names(),
            (std::vector<std::string>{"two words.zip", std::string(200, 'n') + ".zip"}));
}

// F after a profile of `name`.
std::string flag(ListingDoor& t, const std::string& name, Refusal refusal = Refusal::kNone) {
  // Both fields are set so that the command and its messages see the same name. Taking the sent
  // text empties it, so each call returns only its own output.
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
  EXPECT_TRUE(t.profile.flaggedByCaller);
  // This output is dropped; the next call must then find the name in the list. flaggedByCaller is
  // still true from AB.ZIP, and it does not keep B.ZIP from being added.
  flag(t, "B.ZIP");
  EXPECT_NE(flag(t, "B.ZIP").find("B.ZIP has already been flagged!"), std::string::npos);
  EXPECT_EQ(t.flags.stuffText(), "FLAG AB.ZIP B.ZIP ");
  EXPECT_EQ(t.flags.names(), (std::vector<std::string>{"AB.ZIP", "B.ZIP"}));
  EXPECT_TRUE(t.door.terminal.held());

  // C.ZIP is not in the list, so here the profile's own mark is what refuses it, and the stuff
  // text stays as it was.
  t.profile.alreadyFlagged = true;
  EXPECT_NE(flag(t, "C.ZIP").find("C.ZIP has already been flagged!"), std::string::npos);
  EXPECT_EQ(t.flags.stuffText(), "FLAG AB.ZIP B.ZIP ");
}

TEST(DownloadFlags, ANameWithABlankGoesToTheFlagAndSendCommandsOnly) {
  ListingDoor stuffOnly;
  // The command tells the caller itself and still returns kNone, which the helper expects by
  // default; the list and the profile's mark stay untouched.
  EXPECT_NE(flag(stuffOnly, "My Long Document Name.pdf")
                .find("\r\nMy Long Document Name.pdf cannot be flagged: the board would read its "
                      "blank as the end of the name.\r\n"),
            std::string::npos);
  EXPECT_TRUE(stuffOnly.flags.empty());
  EXPECT_FALSE(stuffOnly.profile.flaggedByCaller);
  EXPECT_NE(flag(stuffOnly, "a;b.zip").find("would read its \";\" as the end"), std::string::npos);

  ListingDoor command;
  // With a flag command set, the name is accepted whole, yet it still stays out of the stuff text.
  command.fakes.system.env[kFlagCommandVariable] = "/srv/bbs/bin/queue-downloads";
  EXPECT_NE(flag(command, "My Long Document Name.pdf").find("will be flagged for download"),
            std::string::npos);
  EXPECT_EQ(command.flags.names(), (std::vector<std::string>{"My Long Document Name.pdf"}));
  EXPECT_EQ(command.flags.stuffText(), "");
  EXPECT_TRUE(command.profile.flaggedByCaller);
  // The same name in other capitals is a duplicate here too.
  EXPECT_NE(flag(command, "MY LONG DOCUMENT NAME.PDF").find("has already been flagged!"),
            std::string::npos);

  // The send command takes the file by its path, one argument too.
  ListingDoor send;
  send.fakes.system.env[kSendCommandVariable] = "/usr/bin/sz";
  send.profile.foundPath = "C:\\FILES\\";
  EXPECT_NE(flag(send, "two words.zip").find("will be flagged for download"), std::string::npos);
  // The path is the profile's foundPath with the name appended, so foundPath must bring its own
  // trailing backslash.
  EXPECT_EQ(send.flags.paths(), (std::vector<std::string>{"C:\\FILES\\two words.zip"}));
}

TEST(DownloadFlags, NothingToFlag) {
  ListingDoor none;
  EXPECT_NE(flag(none, "").find("\r\nYou must (S)elect a file before (F)lagging for download.\r\n"),
            std::string::npos);

  // In utility mode the command loop tells why.
  ListingDoor local;
  local.door.settings.utilityMode = true;
  // Nothing is sent here: the returned refusal is all the command gives its caller.
  EXPECT_EQ(flag(local, "A.ZIP", Refusal::kNotInUtilityMode), "");
  EXPECT_TRUE(local.flags.empty());

  // A 0-byte file: its profile is shown again instead.
  ListingDoor empty;
  empty.door.settings.infoFile = "C:\\KORVA\\INFO";
  empty.fakes.files.addFile(empty.door.settings.infoFile, "THE PROFILE\r\n");
  empty.profile.zeroLengthFile = true;
  EXPECT_NE(flag(empty, "EMPTY.TXT").find("THE PROFILE"), std::string::npos);
  EXPECT_TRUE(empty.flags.empty());
}

TEST(TopDownloads, ShownOnlyWhenTheListExists) {
  // Without the list the command loop tells that the system has none.
  ListingDoor missing;
  // The directory exists but holds no TOPDL, so the refusal comes from the missing list alone.
  missing.fakes.files.addDirectory("C:\\KORVA");
  EXPECT_EQ(showTopDownloads(missing.door.context, MacroValues{}), Refusal::kNotOnThisSystem);
  EXPECT_EQ(missing.sent(), "");

  ListingDoor present;
  present.fakes.files.addFile("C:\\KORVA\\TOPDL", "THE TOP FILES\r\n");
  EXPECT_EQ(showTopDownloads(present.door.context, MacroValues{}), Refusal::kNone);
  EXPECT_NE(present.sent().find("THE TOP FILES"), std::string::npos);
  // The screen is held after the list, as it is after a flagging message.
  EXPECT_TRUE(present.door.terminal.held());
}

}  // namespace
}  // namespace korva::door
