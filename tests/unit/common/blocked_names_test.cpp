/*
 * Pins down how parseBlockPatterns turns the text of a block list into upper-case, trimmed
 * patterns: where the list ends, which line ends count, and where the limits of 1400 bytes and 100
 * patterns fall.
 */
#include "common/blocked_names.h"

#include <gtest/gtest.h>

namespace korva {
namespace {

TEST(BlockPatterns, LinesUntilTheFirstEmptyOne) {
  using V = std::vector<std::string>;
  // The length 39 is given because the text holds a NUL, at which a plain literal would end. The
  // NUL is trimmed like the blanks.
  const std::string text("a.zip\r\n  *.gif \0\r\nB?.ARJ\r\n\r\nAFTER.ZIP\r\n", 39);
  EXPECT_EQ(parseBlockPatterns(text), (V{"A.ZIP", "*.GIF", "B?.ARJ"}));
  EXPECT_EQ(parseBlockPatterns(std::string(" X.ZIP\0\r\nLAST.ZIP", 17)), (V{"X.ZIP", "LAST.ZIP"}))
      << "the file's last line counts without a line end";
  EXPECT_EQ(parseBlockPatterns("X.ZIP\r\nLAST.ZIP\x1a"), (V{"X.ZIP", "LAST.ZIP"}));
  EXPECT_EQ(parseBlockPatterns("X.ZIP\r\n\x1a"), (V{"X.ZIP"})) << "a final Ctrl-Z is no pattern";
  EXPECT_EQ(parseBlockPatterns("A\r\n" + std::string(1397, 'c')), (V{"A"}))
      << "a line cut at 1400 bytes is half a pattern";
  // 3 + 1396 = 1399 bytes, one short of the limit, so the unfinished last line is known to be
  // whole.
  EXPECT_EQ(parseBlockPatterns("A\r\n" + std::string(1396, 'c')), (V{"A", std::string(1396, 'C')}));
  EXPECT_EQ(parseBlockPatterns(""), V{});
  EXPECT_EQ(parseBlockPatterns("A\r"), V{"A"});

  std::string many;
  for (int i = 0; i < 150; ++i) many += "N" + std::to_string(i) + "\r\n";
  const V names = parseBlockPatterns(many);
  ASSERT_EQ(names.size(), 100u);
  EXPECT_EQ(names.back(), "N99");

  // CR and LF are bytes 1399 and 1400, so the line is seen to end, but NEXT is not read.
  EXPECT_EQ(parseBlockPatterns(std::string(1398, 'x') + "\r\nNEXT\r\n"), V{std::string(1398, 'X')})
      << "only 1400 bytes are read";
  EXPECT_EQ(parseBlockPatterns(std::string(1400, 'x') + "\r\nNEXT\r\n"), V{})
      << "the CR past byte 1400 is not seen";
  // The second line ends at byte 1399; byte 1400 is the "N" of NEXT, which is dropped as a cut
  // line.
  EXPECT_EQ(parseBlockPatterns("A\r\n" + std::string(1394, 'y') + "\r\nNEXT\r\n").size(), 2u);
}

// A list written with Linux tools blocks what its DOS twin blocks.
TEST(BlockPatterns, LfLinesAsCrLfLines) {
  using V = std::vector<std::string>;
  const V expected{"A.ZIP", "*.GIF", "B?.ARJ"};
  EXPECT_EQ(parseBlockPatterns("a.zip\n  *.gif \nB?.ARJ\n\nAFTER.ZIP\n"), expected);
  EXPECT_EQ(parseBlockPatterns("a.zip\r\n*.gif\nB?.ARJ\r\n"), expected);
  EXPECT_EQ(parseBlockPatterns("X.ZIP\nLAST.ZIP"), (V{"X.ZIP", "LAST.ZIP"}));
}

}  // namespace
}  // namespace korva
