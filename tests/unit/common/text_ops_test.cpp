/*
 * Checks the string helpers with fixed inputs: trimming, positions, numbers, dates, padding and
 * splitting into tokens. Positions count from 1, which leaves 0 free for "not found". TokenScanner
 * keeps only its place between calls and is handed the line each time, so resetTokens has to come
 * before a line is read from its start.
 */
#include "common/text_ops.h"

#include <gtest/gtest.h>

namespace korva {
namespace {

TEST(TextOps, TrimsBlanksAndNuls) {
  // The lengths are given so that the NULs are part of the strings. Blanks and NULs are removed in
  // any mixture, but only at the ends.
  EXPECT_EQ(trimRight(std::string("NAME\0\0\0 ", 8)), "NAME");
  EXPECT_EQ(trimLeft(std::string(" \0 A B ", 7)), "A B ");
  EXPECT_EQ(trim(std::string("\0 x \0", 5)), "x");
  EXPECT_EQ(trimRight("   "), "");
}

TEST(TextOps, ByteAtIsOneBased) {
  EXPECT_EQ(byteAt("ABC", 1), 'A');
  EXPECT_EQ(byteAt("ABC", 3), 'C');
  // -1 marks a position outside the text, which is why real bytes must come back as 0 to 255.
  EXPECT_EQ(byteAt("ABC", 4), -1);
  EXPECT_EQ(byteAt("ABC", 0), -1);
  EXPECT_EQ(byteAt("\xE9", 1), 0xE9);  // CP437 bytes are not negative
}

TEST(TextOps, FindLastGivesOneBasedPosition) {
  EXPECT_EQ(findLast("C:\\PCB\\MAIN\\FILE.ZIP", "\\"), 12);
  // The last "AB" starts at the third byte. An empty search text counts as not found.
  EXPECT_EQ(findLast("ABAB", "AB"), 3);
  EXPECT_EQ(findLast("ABC", "X"), 0);
  EXPECT_EQ(findLast("ABC", ""), 0);
}

TEST(TextOps, IntToText) {
  EXPECT_EQ(intToText(0), "0");
  EXPECT_EQ(intToText(-32768), "-32768");
  EXPECT_EQ(intToText(2147483647), "2147483647");
}

TEST(TextOps, ParseRadix) {
  struct Case {
    const char* text;
    int radix;
    bool ok;
    int32_t value;
  };
  // Digits run up to Y, which is 34, so 35 is the highest radix and 36 is refused. The whole text
  // has to be a number that fits 32 bits: 2147483648 is one too many, while the same digits with a
  // minus just fit.
  const Case cases[] = {
      {"FF", 16, true, 255},
      {"ff", 16, true, 255},
      {"-101", 2, true, -5},
      {"Y", 35, true, 34},
      {"Z", 35, false, 0},
      {"19", 8, false, 0},
      {"", 10, false, 0},
      {"-", 10, false, 0},
      {"2147483647", 10, true, 2147483647},
      {"2147483648", 10, false, 0},
      {"-2147483648", 10, true, INT32_MIN},
      {"12 ", 10, false, 0},
      {"7", 36, false, 0},
  };
  for (const Case& c : cases) {
    // A value no case produces, so that a write on failure would be noticed.
    int32_t value = 77;
    EXPECT_EQ(parseRadix(c.text, c.radix, value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : 77) << c.text;  // unchanged on failure
  }
}

TEST(TextOps, DecimalValueAndUpperCase) {
  // Unlike parseRadix it skips leading blanks, stops at the first character that is no digit, and
  // gives 0 when there is no number.
  EXPECT_EQ(decimalValue("  42abc"), 42);
  EXPECT_EQ(decimalValue("-7"), -7);
  EXPECT_EQ(decimalValue("x1"), 0);
  // Only a to z change; the byte 0x84 is a CP437 letter and stays as it is.
  EXPECT_EQ(upperCase("a.zip\x84z"), "A.ZIP\x84Z");
}

TEST(TextOps, PadAlignAndShortDates) {
  struct Case {
    const char* text;
    size_t width;
    const char* padded;
    const char* aligned;
  };
  // The width is a minimum: a text of 6 in a width of 4 comes back uncut.
  const Case cases[] = {{"ab", 4, "ab  ", "  ab"},
                        {"abcd", 4, "abcd", "abcd"},
                        {"abcdef", 4, "abcdef", "abcdef"},
                        {"", 2, "  ", "  "}};
  for (const Case& c : cases) {
    EXPECT_EQ(padRight(c.text, c.width), c.padded) << c.text;
    EXPECT_EQ(alignRight(c.text, c.width), c.aligned) << c.text;
  }
  // The order is month, day, year, and only the last two digits of the year are kept, so year 100
  // gives "00".
  EXPECT_EQ(shortDateText(3, 1, 1994), "03-01-94");
  EXPECT_EQ(shortDateText(12, 31, 2005), "12-31-05");
  EXPECT_EQ(shortDateText(1, 1, 100), "01-01-00");
}

TEST(TokenScanner, CommaFieldsWithEmptyOnes) {
  TokenScanner tokens;
  tokens.setTokenDelimiter(',');
  const std::string line = "A.ZIP,,12:00";
  tokens.resetTokens();
  EXPECT_EQ(tokens.nextToken(line), "A.ZIP");
  EXPECT_EQ(tokens.nextToken(line), "");
  EXPECT_EQ(tokens.nextToken(line), "12:00");
  // Past the end the result is empty, the same as for an empty field, so it does not tell a caller
  // that the line is used up.
  EXPECT_EQ(tokens.nextToken(line), "");
  EXPECT_EQ(tokens.nextToken(line), "");
}

TEST(TokenScanner, BlankDelimiterSkipsRunsAndResetStartsOver) {
  TokenScanner tokens;
  // With a blank as the delimiter, runs of blanks and tabs are skipped as one, so no empty tokens
  // arise between words as they do with commas.
  tokens.setTokenDelimiter(' ');
  const std::string tail = "  /L \tFILE.ZIP  X";
  tokens.resetTokens();
  EXPECT_EQ(tokens.nextToken(tail), "/L");
  EXPECT_EQ(tokens.nextToken(tail), "FILE.ZIP");
  EXPECT_EQ(tokens.nextToken(tail), "X");
  EXPECT_EQ(tokens.nextToken(tail), "");
  tokens.resetTokens();
  EXPECT_EQ(tokens.nextToken(tail), "/L");
}

}  // namespace
}  // namespace korva
