/*
 * Checks matchFileSpec, which compares a DOS pattern with a file name: base and extension are
 * matched apart, without regard to case, and only 8 and 3 characters of them count. A table covers
 * the wildcards, and a second test covers names with a NUL inside.
 */
#include "common/file_spec_match.h"

#include <gtest/gtest.h>

#include <string>

namespace korva {
namespace {

struct MatchCase {
  const char* pattern;
  const char* name;
  bool match;
};

TEST(MatchFileSpec, MatchesTheDosWay) {
  // A pattern without a dot asks for an empty extension, so "ABC*" takes "ABCDEF" but not
  // "ABCD.ZIP", whereas "*.*" also takes "FILE". An empty pattern or an empty name matches nothing
  // here.
  const MatchCase cases[] = {
      {"*.ZIP", "FILE.ZIP", true},
      {"*.ZIP", "FILE.ARJ", false},
      {"*.ZIP", "FILE", false},
      {"*.*", "FILE.ZIP", true},
      {"*.*", "FILE", true},
      {"*.*", "README.", true},
      {"ABC*", "ABCDEF", true},
      {"ABC*", "ABC", true},
      {"ABC*", "ABCD.ZIP", false},
      {"ABC*", "XABC", false},
      {"A?", "AB", true},
      {"A?", "A", false},  // "?" needs a character
      {"A?", "ABC", false},
      {"A?C.Z?P", "ABC.ZIP", true},
      {"A?C.Z?P", "ABC.ZP", false},
      {"???????.*", "ABCDEFG.TXT", true},
      {"???????.*", "ABCDEFGH.TXT", false},
      {"SECRET.*", "SECRET.ZIP", true},
      {"SECRET.*", "SECRET.", true},  // "*" matches an empty extension
      {"SECRET.*", "SECRET", true},
      {"SECRET.*", "SECRETS.ZIP", false},
      {"*.GIF", "PIC.GIF", true},
      {"*.GIF", "GIFS.ZIP", false},
      {"file.zip", "FILE.ZIP", true},  // letters compare without case
      {"FILE.ZIP", "file.zip", true},
      {"FILE.ZIP", "FILE.ZIPX", true},           // only 3 extension characters count
      {"ABCDEFGH.ZIP", "ABCDEFGHIJ.ZIP", true},  // only 8 base characters count
      {"ABCDEFGHI.ZIP", "ABCDEFGH.ZIP", true},
      {"FILE.Z*", "FILE.ZOO", true},
      {"FILE.Z*", "FILE.Z", true},
      {"FILE.Z*", "FILE", false},
      {"F*X.ZIP", "FOO.ZIP", true},  // the base after "*" is passed over
      {"", "FILE.ZIP", false},
      {"*.*", "", false},
      {".ZIP", ".ZIP", true},
      {"FILE.ZIP", "FILE.ZI", false},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(matchFileSpec(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
  }
}

TEST(MatchFileSpec, NulEndsANameLikeItsEnd) {
  // The length is given because a string built from the bare literal would stop at the NUL: 8
  // characters, the NUL and 3 more make 12.
  EXPECT_TRUE(matchFileSpec("FILE.ZIP", std::string("FILE.ZIP\0XYZ", 12)));
  EXPECT_TRUE(matchFileSpec("FILE", std::string("FILE\0.ZIP", 9)));
  // "?" needs a character, and neither the NUL nor the X behind it can serve as one.
  EXPECT_FALSE(matchFileSpec("FILE?", std::string("FILE\0X", 6)));
}

}  // namespace
}  // namespace korva
