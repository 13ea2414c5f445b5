/*
 * Feeds marked-up lines to splitColorCodes and checks the text before the first code, each code
 * with the text after it, and the plain text with the codes taken out.
 */
#include "door/io/color_codes.h"

#include <gtest/gtest.h>

namespace korva::door {
namespace {

TEST(SplitColorCodes, CodesWithTheirText) {
  // The first digit is the background and the second the foreground, in either case: 1E gives 1
  // and 14, 0c gives 0 and 12.
  ColorLine line = splitColorCodes(DisplayLine("lead@X1Eyellow@x00@X0cred@XFF"));
  EXPECT_EQ(line.lead, "lead");
  ASSERT_EQ(line.codes.size(), 3u);
  EXPECT_EQ(line.codes[0].background, 1);
  EXPECT_EQ(line.codes[0].foreground, 14);
  EXPECT_EQ(line.codes[0].text, "yellow@x00");  // only a capital X starts a code
  EXPECT_EQ(line.codes[1].background, 0);
  EXPECT_EQ(line.codes[1].foreground, 12);
  EXPECT_EQ(line.codes[1].text, "red");
  EXPECT_EQ(line.codes[2].background, 15);
  EXPECT_EQ(line.codes[2].foreground, 15);
  EXPECT_EQ(line.codes[2].text, "");
  EXPECT_EQ(line.plainText(), "leadyellow@x00red");
}

TEST(SplitColorCodes, OddDigitsAndShortEnds) {
  // A character that is no hex digit still makes a code, with -1 for that half.
  ColorLine line = splitColorCodes(DisplayLine("@XZ4a@X1"));
  EXPECT_EQ(line.lead, "");
  ASSERT_EQ(line.codes.size(), 1u);
  EXPECT_EQ(line.codes[0].background, -1);
  EXPECT_EQ(line.codes[0].foreground, 4);
  EXPECT_EQ(line.codes[0].text, "a@X1");  // too short to be a code
  EXPECT_EQ(splitColorCodes(DisplayLine("no codes")).codes.size(), 0u);
  EXPECT_EQ(splitColorCodes(DisplayLine("@X0E")).plainText(), "");
}

}  // namespace
}  // namespace korva::door
