/*
 * Checks how one line of the file security list is read and then applied. parseFileSecurityLine
 * splits it at commas into path, pattern, level and access; appliesTo matches the first two
 * against a file, and accessKind turns the last into the kind of charge or a password.
 */
#include "door/profile/file_security_list.h"

#include <gtest/gtest.h>

namespace korva::door {
namespace {

TEST(FileSecurityLine, ReadsTheFourFields) {
  // Blanks and tabs before a field are dropped.
  FileSecurityLine line = parseFileSecurityLine("C:\\FILES\\, \tSECRET.ZIP,  50,PASS");
  EXPECT_EQ(line.path, "C:\\FILES\\");
  EXPECT_EQ(line.pattern, "SECRET.ZIP");
  EXPECT_EQ(line.level, 50);
  EXPECT_EQ(line.access, "PASS");
  EXPECT_EQ(line.accessKind(), FileAccess::kPassword);
}

TEST(FileSecurityLine, PatternsGetAnExtensionPart) {
  EXPECT_EQ(parseFileSecurityLine(",SECRET,10,").pattern, "SECRET.*");
  EXPECT_EQ(parseFileSecurityLine(",,10,").pattern, "*.*");
  // Fields missing from the end count as empty, and an empty pattern becomes "*.*". A level that
  // is no number reads as 0.
  EXPECT_EQ(parseFileSecurityLine("C:\\X\\").pattern, "*.*");
  EXPECT_EQ(parseFileSecurityLine(",A.B,X,").level, 0);
}

TEST(FileSecurityLine, AppliesByPathAndPatternInAnyCase) {
  FileSecurityLine line = parseFileSecurityLine("C:\\FILES\\,*.ZIP,10,");
  EXPECT_TRUE(line.appliesTo("C:\\FILES\\", "A.ZIP"));
  // The path is compared whole, so the trailing backslash matters.
  EXPECT_FALSE(line.appliesTo("C:\\FILES", "A.ZIP"));
  EXPECT_TRUE(line.appliesTo("c:\\files\\", "a.zip"));
  EXPECT_TRUE(line.appliesTo("C:\\FILES\\", "My Long Document.zip"));
  EXPECT_FALSE(line.appliesTo("C:\\FILES\\", "A.ARJ"));
  // The pattern must reach the end of the name; a .ZIP in the middle is not enough.
  EXPECT_FALSE(line.appliesTo("C:\\FILES\\", "A.ZIP.ARJ"));
  FileSecurityLine everyPath = parseFileSecurityLine(",SECRET,10,");
  EXPECT_TRUE(everyPath.appliesTo("D:\\ANY\\", "SECRET.TXT"));
  // SECRET was widened to "SECRET.*", which also matches a name without a dot.
  EXPECT_TRUE(everyPath.appliesTo("D:\\ANY\\", "SECRET"));
  EXPECT_TRUE(parseFileSecurityLine("D:\\ANY\\,,90,").appliesTo("D:\\ANY\\", "README"));
}

TEST(FileSecurityLine, KeywordsAreExactCapitals) {
  const struct {
    const char* access;
    FileAccess kind;
  } cases[] = {
      {"", FileAccess::kCharged},
      {"FREE", FileAccess::kBytesFree},
      {"FREEFILE", FileAccess::kBytesFree},
      {"NOTIME", FileAccess::kAllFree},
      {"FREETIMEFILE", FileAccess::kAllFree},
      {"FREETIME", FileAccess::kTimeFree},
      {"free", FileAccess::kPassword},
      {"FREE ", FileAccess::kPassword},
      {"SESAME", FileAccess::kPassword},
  };
  // Whatever is not exactly a keyword is a password, so "free" and "FREE " with its blank both
  // are.
  for (const auto& c : cases) {
    FileSecurityLine line;
    line.access = c.access;
    EXPECT_EQ(line.accessKind(), c.kind) << c.access;
  }
}

}  // namespace
}  // namespace korva::door
