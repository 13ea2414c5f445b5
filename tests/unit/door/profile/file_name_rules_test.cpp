/*
 * Checks four text rules for DOS style file names with literal inputs: which names are accepted,
 * which are blocked by wildcard patterns, how a default extension is joined on and when a final
 * dot is dropped. The cases share no state. A name with a lone trailing dot comes up in all four,
 * since it has a dot but no extension.
 */
#include "door/profile/file_name_rules.h"

#include <gtest/gtest.h>

namespace korva::door {
namespace {

TEST(ValidateFileName, RefusesWhatIsNoPlainFileName) {
  const struct {
    const char* name;
    bool valid;
  } cases[] = {
      {"FILE.ZIP", true},
      {"README", true},
      {"README.", true},
      {"A.LONGEXT", true},
      {"CONX.TXT", true},
      {"COM5", true},
      {"ABCDEFGH.ZIP", true},
      {"CON.TXT", false},
      {"LPT1", false},
      {"CLOCK$", false},
      {"NUL.ZIP", false},
      {"PRN", false},
      {"AUX.", false},
      {"COM4.ZIP", false},
      {"SCRN", false},
      {"KYBD.X", false},
      {"CONS", false},
      {"ABCDEFGHI.ZIP", false},
      {".ZIP", false},
      {"A.B.C", false},
      {"A?B.ZIP", false},
      {"A*.ZIP", false},
      {"DIR\\A.ZIP", false},
      {"C:A.ZIP", false},
      {"MY FILE.ZIP", false},
      {"../ETC", false},
      {"DIR/A.ZIP", false},
      {"/PASSWD", false},
      // Characters DOS refuses in a name; the host would read ";" as the end
      // of its command.
      {"A;G.ZIP", false},
      {"A+B.ZIP", false},
      {"A,B.ZIP", false},
      {"A=B.ZIP", false},
      {"A<B.ZIP", false},
      {"A>B.ZIP", false},
      {"A|B.ZIP", false},
      {"A\"B.ZIP", false},
      {"[AB].ZIP", false},
      {"A\tB.ZIP", false},
      {"A\x1b.ZIP", false},
      {"A\x7f.ZIP", false},
      // What DOS allows stays allowed, the upper half of the code page too.
      {"!#$%&'().()", true},
      {"@-^_`{}~.ZIP", true},
      {"\x80\xE1\xFF.ZIP", true},
  };
  for (const auto& c : cases) EXPECT_EQ(validateFileName(c.name), c.valid) << c.name;
}

TEST(IsBlockedName, FirstMatchingPatternRefuses) {
  const std::vector<std::string> blocked = {"*.GIF", "SECRET.*"};
  EXPECT_TRUE(isBlockedName(blocked, "PIC.GIF"));
  EXPECT_TRUE(isBlockedName(blocked, "SECRET.ZIP"));
  // The star also matches an empty extension.
  EXPECT_TRUE(isBlockedName(blocked, "SECRET."));
  EXPECT_FALSE(isBlockedName(blocked, "GIFS.ZIP"));
  EXPECT_FALSE(isBlockedName({}, "PIC.GIF"));
}

TEST(WithDefaultExtension, AddsOnlyToNamesWithoutDot) {
  EXPECT_EQ(withDefaultExtension("README", ".ZIP"), "README.ZIP");
  // A missing dot is supplied, so both spellings of the setting agree.
  EXPECT_EQ(withDefaultExtension("README", "ZIP"), "README.ZIP");
  EXPECT_EQ(withDefaultExtension("README.", ".ZIP"), "README.");
  EXPECT_EQ(withDefaultExtension("A.TXT", ".ZIP"), "A.TXT");
  // An empty default adds nothing, not even a dot.
  EXPECT_EQ(withDefaultExtension("README", ""), "README");
}

TEST(DotlessName, DropsOnlyALoneTrailingDot) {
  EXPECT_EQ(dotlessName("README."), "README");
  EXPECT_EQ(dotlessName("README"), "README");
  EXPECT_EQ(dotlessName("A.ZIP"), "A.ZIP");
  EXPECT_EQ(dotlessName("."), "");
}

}  // namespace
}  // namespace korva::door
