/*
 * Pins DOS file name matching, which ignores case and treats the name and the extension as
 * separate parts.
 */
#include "platform/wildcard_match.h"

#include <gtest/gtest.h>

namespace korva::platform {
namespace {

TEST(WildcardMatch, DosRules) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"*.*", "GAME.ZIP", true},
      {"*.*", "README", true},
      {"*.ZIP", "game.zip", true},
      {"*.ZIP", "GAME.ARJ", false},
      {"G?ME.ZIP", "GAME.ZIP", true},
      {"G?ME.ZIP", "GME.ZIP", false},
      {"GAME????.*", "GAME.ZIP", true},
      {"GAME.Z?", "GAME.Z", true},
      {"*", "README", true},
      {"*", "GAME.ZIP", false},
      {"README", "README", true},
      {"README", "README.TXT", false},
      {"GA*.ZIP", "GAMES.ZIP", true},
      {"GA*E.ZIP", "GAMES.ZIP", true},  // text after * is ignored
      {"A.B", "A.B.C", false},
      {"A.B.*", "A.B.C", true},
      {"*.*", ".", false},
      {"*.*", "..", false},
      {"LONGNAME.TEXT", "longname.text", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dosNameMatches(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
  }
  EXPECT_TRUE(hasWildcards("A?.B"));
  EXPECT_FALSE(hasWildcards("A.B"));
}

}  // namespace
}  // namespace korva::platform
