/*
 * Checks how one display line is expanded: value macros become text, @CLS@ is removed and counted,
 * and @MORE@ stops the pass and hands back the rest of the line for another one. The rule behind
 * most cases is that only codes written in the line itself act; the same characters inside a value
 * stay text, through later passes and through the splitting of colour codes too.
 */
#include "door/io/macro_expansion.h"

#include <gtest/gtest.h>

#include "door/io/color_codes.h"

namespace korva::door {
namespace {

MacroValues sampleValues() {
  MacroValues v;
  // Each value is its macro's place in the table, counted from 1, so a number in the expected text
  // tells which entry was used: "<9>" is the ninth, @FILENAME@.
  for (size_t i = 0; i < kValueMacros.size(); ++i) {
    v.of(kValueMacros[i]) = "<" + std::to_string(i + 1) + ">";
  }
  return v;
}

ExpandedLine expand(const MacroValues& values, const std::string& line) {
  return expandMacroLine(values, DisplayLine(line));
}

TEST(ExpandMacroLine, ReplacesEveryMacroInTableOrder) {
  const struct {
    const char* line;
    const char* text;
  } cases[] = {
      {"File @FILENAMEKV@ by @UPLOADNAME@", "File <1> by <3>"},
      {"@FILENAME@@FILENAME@", "<9><9>"},
      {"@DLTIME@ @DLSIZE@ @TIMEDL@ @BYTEDL@ @CONFNO@", "<10> <11> <12> <13> <14>"},
      {"@TIMEOK@@DLPASS@@BYTEOK@@FLAGDL@@OLDATE@@NWDATE@@NUMBER@", "<15><16><17><18><19><20><21>"},
      {"@DWNTXTDATE@ @UPLOADDATE@ @NUMBERDOWN@ @LASTDLDATE@ @FIRSTDAT@ @LASTDATE@",
       "<2> <4> <5> <6> <7> <8>"},
      {"@NOTAMACRO@ @FILENAME", "@NOTAMACRO@ @FILENAME"},
      {"mail@example.com", "mail@example.com"},
  };
  MacroValues values = sampleValues();
  for (const auto& c : cases) {
    ExpandedLine out = expand(values, c.line);
    EXPECT_EQ(out.line.text(), c.text) << c.line;
    EXPECT_FALSE(out.morePending);
  }
}

// Names and texts come from callers (the log, the database): whatever they
// hold is shown, never obeyed.
TEST(ExpandMacroLine, ValuesAreShownAsTheyAre) {
  const struct {
    const char* macro;  // the macro whose value is set
    const char* value;
    const char* line;
    const char* text;
    int screenClears;
  } cases[] = {
      {"@UPLOADNAME@", "@UPLOADNAME@", "@UPLOADNAME@ and @UPLOADNAME@",
       "@UPLOADNAME@ and @UPLOADNAME@", 0},
      {"@FILENAMEKV@", "X@FILENAMEKV@Y", "@FILENAMEKV@@FILENAMEKV@", "X@FILENAMEKV@YX@FILENAMEKV@Y",
       0},
      // A value holding a macro that comes later in the table.
      {"@UPLOADNAME@", "@FILENAME@ TWIN", "by @UPLOADNAME@ of @FILENAME@",
       "by @FILENAME@ TWIN of <9>", 0},
      {"@UPLOADNAME@", "@CLS@ NASTY", "by @UPLOADNAME@", "by @CLS@ NASTY", 0},
      {"@UPLOADNAME@", "@CLS@", "@UPLOADNAME@@CLS@", "@CLS@", 1},
      // A value that completes a macro name begun by the file's text.
      {"@FILENAME@", "CLS@", "@@FILENAME@", "@CLS@", 0},
  };
  // Each case replaces one value and keeps the samples for the others, which is why @FILENAME@
  // still gives "<9>" beside an uploader whose own text contains that macro.
  for (const auto& c : cases) {
    MacroValues values = sampleValues();
    values.of(c.macro) = c.value;
    ExpandedLine out = expand(values, c.line);
    EXPECT_EQ(out.line.text(), c.text) << c.line;
    EXPECT_EQ(out.screenClears, c.screenClears) << c.line;
    EXPECT_FALSE(out.morePending) << c.line;
  }
  // The table cannot hold a value that would show up as a pause only in the flag, so @MORE@ inside
  // a name is tried on its own.
  MacroValues values = sampleValues();
  values.uploader = "@MORE@ PAUSER";
  EXPECT_FALSE(expand(values, "by @UPLOADNAME@").morePending);
}

TEST(ExpandMacroLine, ColourCodesOfValuesAreText) {
  MacroValues values = sampleValues();
  values.uploader = "@X4FRED";
  values.fileName = "1E";  // the digits after a code the file begins
  ExpandedLine out = expand(values, "@X07by @UPLOADNAME@ @X@FILENAME@x");
  ColorLine colors = splitColorCodes(out.line);
  // Only the @X07 of the line counts as a code. "@X4F" comes whole from a value, and "@X1E" arises
  // only when the line's "@X" meets the value "1E"; both must stay in the text, or a caller's name
  // could recolour the screen.
  ASSERT_EQ(colors.codes.size(), 1u);
  EXPECT_EQ(colors.codes[0].foreground, 7);
  EXPECT_EQ(colors.codes[0].text, "by @X4FRED @X1Ex");
}

TEST(ExpandMacroLine, MorePausesWithTheRestOfTheLine) {
  // One pass takes out one @MORE@. The first joins "Top <9>" and "tail" into the rest and leaves
  // the @CLS@ and the second @MORE@ in place; the second pass removes that @MORE@; the third finds
  // no pause, so it alone fills the line and counts the screen clear.
  ExpandedLine out = expand(sampleValues(), "Top @FILENAME@@MORE@tail @CLS@@MORE@end");
  EXPECT_TRUE(out.morePending);
  EXPECT_EQ(out.line.text(), "");
  EXPECT_EQ(out.moreRest.text(), "Top <9>tail @CLS@@MORE@end");
  EXPECT_EQ(out.screenClears, 0);  // waits for the pass over the rest

  ExpandedLine second = expandMacroLine(sampleValues(), out.moreRest);
  EXPECT_EQ(second.moreRest.text(), "Top <9>tail @CLS@end");
  ExpandedLine third = expandMacroLine(sampleValues(), second.moreRest);
  EXPECT_FALSE(third.morePending);
  EXPECT_EQ(third.line.text(), "Top <9>tail end");
  EXPECT_EQ(third.screenClears, 1);
}

TEST(ExpandMacroLine, TheRestAfterAPauseKeepsItsValuesPlain) {
  MacroValues values = sampleValues();
  values.uploader = "@CLS@@MORE@@X1E";
  ExpandedLine out = expand(values, "@MORE@by @UPLOADNAME@");
  ASSERT_TRUE(out.morePending);
  // The rest goes on as the DisplayLine it is, not through expand(), which would build a new line
  // from bare text.
  ExpandedLine rest = expandMacroLine(values, out.moreRest);
  EXPECT_FALSE(rest.morePending);
  EXPECT_EQ(rest.screenClears, 0);
  EXPECT_EQ(rest.line.text(), "by @CLS@@MORE@@X1E");
  EXPECT_TRUE(splitColorCodes(rest.line).codes.empty());
}

TEST(ExpandMacroLine, ClsClearsAndLeavesTheRest) {
  ExpandedLine out = expand(sampleValues(), "@CLS@");
  EXPECT_EQ(out.line.text(), "");
  EXPECT_EQ(out.screenClears, 1);
  out = expand(sampleValues(), "@CLS@Hello@CLS@");
  EXPECT_EQ(out.line.text(), "Hello");
  EXPECT_EQ(out.screenClears, 2);
}

}  // namespace
}  // namespace korva::door
