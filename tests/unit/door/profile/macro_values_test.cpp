/*
 * Checks how the facts of a profile replace the @ macros of a display line. Each case turns a
 * ProfileValues, the text for @CONFNO@ and the utility mode flag into macro values and compares
 * the expanded line.
 */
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

}  // namespace
}  // namespace korva::door
