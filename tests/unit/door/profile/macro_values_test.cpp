#include "door/profile/macro_values.h"

#include <gtest/gtest.h>

#include "door/profile/profile_texts.h"

namespace korva::door {
namespace {

std::string shown(const MacroValues& values, const std::string& line) {
  return expandMacroLine(values, DisplayLine(line)).line.text();
}

TEST(MacroValues, FileStandsInForAMissingName) {
  const ProfileValues none;
  EXPECT_EQ(shown(macroValues(none, "3       ", false), "Profile of @FILENAME@|@FILENAMEKV@|"),
            "Profile of file|file|");
  ProfileValues profiled;
  profiled.fileNameText = "FILE.ZIP    ";
  // @FILENAME@ drops the padding, while @FILENAMEKV@ keeps the full field of 12.
  EXPECT_EQ(shown(macroValues(profiled, "3       ", false), "@FILENAME@|@FILENAMEKV@|"),
            "FILE.ZIP|FILE.ZIP    |");
}

// No download facts are taken in utility mode: the view shows "n/a" for
// them and leaves the profile as it is.
TEST(MacroValues, UtilityModeShowsNotApplicable) {
  ProfileValues p;
  p.fileNameText = "FILE.ZIP    ";
  p.fileSizeText = "12345   ";
  p.uploaderText = "ANN";
  const std::string line = "@FILENAME@|@UPLOADNAME@|@DLSIZE@|@NUMBER@|@CONFNO@|@FLAGDL@|";
  EXPECT_EQ(shown(macroValues(p, "3       ", true), line),
            "FILE.ZIP|ANN|n/a     |n/a     |n/a     |n/a     |");
  EXPECT_EQ(p.fileSizeText, "12345   ");
  // Outside utility mode a fact that was not set expands to nothing, so its two bars stand side by
  // side.
  EXPECT_EQ(shown(macroValues(p, "3       ", false), line), "FILE.ZIP|ANN|12345   ||3       ||");
}

// The disk checks' facts become "Yes     " or "No      ", once the file was
// found; a template shown before any profile shows nothing of them.
TEST(MacroValues, TheFilesChargesAndFlagsAsYesOrNo) {
  const std::string line = "@TIMEDL@|@BYTEDL@|@DLPASS@|@FLAGDL@|";
  EXPECT_EQ(shown(macroValues(ProfileValues{}, "3       ", false), line), "||||");
  const struct {
    bool timeFree, bytesFree, password, alreadyFlagged, flaggedByCaller;
    const char* text;
  } cases[] = {
      {false, false, false, false, false, "Yes     |Yes     |No      |No      |"},
      {true, false, true, false, false, "No      |Yes     |Yes     |No      |"},
      {false, true, false, true, false, "Yes     |No      |No      |Yes     |"},
      {true, true, false, false, true, "No      |No      |No      |Yes     |"},
  };
  for (const auto& c : cases) {
    ProfileValues p;
    p.foundName = "FILE.ZIP";
    p.timeFree = c.timeFree;
    p.bytesFree = c.bytesFree;
    p.passwordGuarded = c.password;
    p.alreadyFlagged = c.alreadyFlagged;
    p.flaggedByCaller = c.flaggedByCaller;
    EXPECT_EQ(shown(macroValues(p, "3       ", false), line), c.text);
    EXPECT_EQ(shown(macroValues(p, "3       ", true), line),
              "n/a     |n/a     |n/a     |n/a     |");
  }
}

}  // namespace
}  // namespace korva::door
