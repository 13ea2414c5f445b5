/*
 * Checks which drive letters a DriveSet takes from a list of letters and ranges.
 */
#include "door/profile/drive_set.h"

#include <gtest/gtest.h>

namespace korva::door {
namespace {

TEST(DriveSet, LettersAndRanges) {
  const struct {
    const char* list;
    char drive;
    bool named;
  } cases[] = {
      {"C-F,H", 'C', true},  {"C-F,H", 'E', true},  {"C-F,H", 'F', true}, {"C-F,H", 'H', true},
      {"C-F,H", 'G', false}, {"C-F,H", 'B', false}, {"D-F", 'E', true},   {"d-f", 'E', false},
      {"-E", 'E', true},     {"-F", 'E', false},    {"", 'C', false},     {"C,D", 'D', true},
      {"F-", 'G', false},    {"F-D", 'E', false},
  };
  // An open range names its one letter at most: "-E" holds E, but "-F" does not reach back to E. A
  // reversed "F-D" does not hold E.
  for (const auto& c : cases) {
    EXPECT_EQ(DriveSet(c.list).contains(c.drive), c.named) << c.list << " " << c.drive;
  }
  // A drive letter in either case; anything else names no drive.
  EXPECT_TRUE(DriveSet("C-F").contains('d'));
  EXPECT_FALSE(DriveSet("C-F").contains('\\'));
  EXPECT_TRUE(DriveSet("").empty());
  // Small letters count when asking for a drive, not in the list itself.
  EXPECT_TRUE(DriveSet("x,1").empty());
}

}  // namespace
}  // namespace korva::door
