#include "door/profile/file_name_rules.h"

#include <gtest/gtest.h>

namespace korva::door {
namespace {

TEST(ValidateFileName, RefusesOnlyWhatWouldAct) {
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
      // What a Linux download area holds: any length, several dots, blanks,
      // small letters, a leading dot, what DOS refused in names.
      {"ABCDEFGHI.ZIP", true},
      {"linux-kernel-6.1.tar.gz", true},
      {"My Long Document Name.pdf", true},
      {".ZIP", true},
      {".profile", true},
      {"A.B.C", true},
      {"...", true},
      {"A;G.ZIP", true},
      {"A+B.ZIP", true},
      {"A,B.ZIP", true},
      {"A=B<C>D|E\"F[G].ZIP", true},
      {"!#$%&'().()", true},
      {"@-^_`{}~.ZIP", true},
      {"\x80\xE1\xFF.ZIP", true},
      // Device names, in any case, before the first dot.
      {"CON.TXT", false},
      {"con.txt", false},
      {"Con.Tar.Gz", false},
      {"LPT1", false},
      {"CLOCK$", false},
      {"NUL.ZIP", false},
      {"PRN", false},
      {"AUX.", false},
      {"COM4.ZIP", false},
      {"SCRN", false},
      {"KYBD.X", false},
      {"CONS", false},
      // A name is never a path.
      {"DIR\\A.ZIP", false},
      {"C:A.ZIP", false},
      {"../ETC", false},
      {"DIR/A.ZIP", false},
      {"/PASSWD", false},
      {".", false},
      {"..", false},
      {"", false},
      // Nor a pattern.
      {"A?B.ZIP", false},
      {"A*.ZIP", false},
      // Control bytes never reach a screen or a file.
      {"A\tB.ZIP", false},
      {"A\x1b[2J.ZIP", false},
      {"A\x7f.ZIP", false},
      {"A\rB", false},
  };
  for (const auto& c : cases) EXPECT_EQ(validateFileName(c.name), c.valid) << c.name;
  EXPECT_TRUE(validateFileName(std::string(255, 'x')));
}

TEST(IsBlockedName, FirstMatchingPatternRefuses) {
  const std::vector<std::string> blocked = {"*.GIF", "SECRET.*"};
  EXPECT_TRUE(isBlockedName(blocked, "PIC.GIF"));
  EXPECT_TRUE(isBlockedName(blocked, "SECRET.ZIP"));
  EXPECT_TRUE(isBlockedName(blocked, "SECRET."));
  EXPECT_FALSE(isBlockedName(blocked, "GIFS.ZIP"));
  EXPECT_TRUE(isBlockedName(blocked, "holiday picture.gif"));
  EXPECT_TRUE(isBlockedName(blocked, "secret.tar.gz"));
  EXPECT_FALSE(isBlockedName(blocked, "secretary.tar.gz"));
  EXPECT_FALSE(isBlockedName({}, "PIC.GIF"));
}

TEST(WithDefaultExtension, AddsOnlyToNamesWithoutDot) {
  EXPECT_EQ(withDefaultExtension("README", ".ZIP"), "README.ZIP");
  EXPECT_EQ(withDefaultExtension("README", "ZIP"), "README.ZIP");
  EXPECT_EQ(withDefaultExtension("README.", ".ZIP"), "README.");
  EXPECT_EQ(withDefaultExtension("A.TXT", ".ZIP"), "A.TXT");
  EXPECT_EQ(withDefaultExtension("README", ""), "README");
  // In the case the name was typed in, when it has one case only.
  EXPECT_EQ(withDefaultExtension("game", ".ZIP"), "game.zip");
  EXPECT_EQ(withDefaultExtension("game-2", "ZIP"), "game-2.zip");
  EXPECT_EQ(withDefaultExtension("Game", ".ZIP"), "Game.ZIP");
  EXPECT_EQ(withDefaultExtension("1234", ".ZIP"), "1234.ZIP");
  EXPECT_EQ(withDefaultExtension("my long document", ".Pdf"), "my long document.pdf");
  EXPECT_EQ(withDefaultExtension("linux-6.1", ".ZIP"), "linux-6.1");
}

TEST(DotlessName, DropsOnlyALoneTrailingDot) {
  EXPECT_EQ(dotlessName("README."), "README");
  EXPECT_EQ(dotlessName("README"), "README");
  EXPECT_EQ(dotlessName("A.ZIP"), "A.ZIP");
  EXPECT_EQ(dotlessName("."), "");
}

}  // namespace
}  // namespace korva::door
