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

TEST(MatchFileSpec, LongNamesAreMatchedWhole) {
  const MatchCase cases[] = {
      // A name is never taken for one it begins like: no part is cut.
      {"FILE.ZIP", "FILE.ZIPX", false},
      {"ABCDEFGH.ZIP", "ABCDEFGHIJ.ZIP", false},
      {"ABCDEFGHI.ZIP", "ABCDEFGH.ZIP", false},
      {"ABCDEFGHIJ.ZIP", "abcdefghij.zip", true},
      {"MY LONG DOCUMENT NAME.PDF", "My Long Document Name.pdf", true},
      {"MY LONG DOCUMENT NAME.PDF", "My Long Document Name.pdf.bak", false},
      // The extension is what follows the last dot.
      {"*.ZIP", "My Files.zip", true},
      {"*.ZIP", "archive.tar.zip", true},
      {"*.GZ", "linux-kernel-6.1.tar.gz", true},
      {"*.TAR.GZ", "linux-kernel-6.1.tar.gz", true},
      {"*.TAR", "linux-kernel-6.1.tar.gz", false},
      {"LINUX-KERNEL*.*", "linux-kernel-6.1.tar.gz", true},
      {"LINUX*.GZ", "linux-kernel-6.1.tar.gz", true},
      {"SECRET.*", "secret.tar.gz", true},
      {"SECRET.*", "secrets.tar.gz", false},
      {"SECRET.*", "Secret-Plans", false},
      // As for 8.3 names: a pattern without a dot, names without one;
      // "*.*" and "X.*" the names without an extension too.
      {"ABC*", "ABCDEFGHIJKL", true},
      {"ABC*", "ABC.TAR.GZ", false},
      {"*", "Makefile.in", false},
      {"*.*", "Makefile", true},
      {"*.*", "a.b.c.d", true},
      {"LONGNAME.*", "longname", true},
      {"LONGERNAME.*", "longername", true},
      // "?" is one character, never none.
      {"REPORT-2024-0?.PDF", "report-2024-01.pdf", true},
      {"REPORT-2024-0?.PDF", "report-2024-1.pdf", false},
      {"REPORT-2024-0?.PDF", "report-2024-011.pdf", false},
      // "*" after text in the base counts, unlike in an 8.3 pattern.
      {"*FINAL.PDF", "report final.pdf", true},
      {"*FINAL.PDF", "report draft.pdf", false},
      {"A*B*C.TXT", "aXXbYYbZZc.txt", true},
      {"A*B*C.TXT", "aXXbYYbZZ.txt", false},
      {"README.", "README.", true},
      {"*.ZIP", "GAME.ZIP.", true},  // a trailing dot is no extension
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
