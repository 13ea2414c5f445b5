/*
 * Checks how expandMacroLine puts the caller's values in place of the @...@ macros of one display
 * line, and how it reports the two control macros, @MORE@ and @CLS@. A line that holds @MORE@
 * comes back as morePending with moreRest, which goes in again until nothing is pending; the text
 * and the count of screen clears come with that last pass.
 */
#include "door/io/macro_expansion.h"

#include <gtest/gtest.h>

namespace korva::door {
namespace {

// Slot i holds the marker i + 1, so an expected text shows which slot a macro read: values[0]
// prints as <1>, values[8] as <9>.
MacroValues sampleValues() {
  MacroValues v;
  for (size_t i = 0; i < v.size(); ++i) v[i] = "<" + std::to_string(i + 1) + ">";
  return v;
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
    ExpandedLine out = expandMacroLine(values, c.line);
    EXPECT_EQ(out.text, c.text) << c.line;
    EXPECT_FALSE(out.morePending);
  }
}

TEST(ExpandMacroLine, AValueHoldingItsOwnMacroEnds) {
  MacroValues values = sampleValues();
  // Slot 2 is the one @UPLOADNAME@ reads, slot 0 the one @FILENAMEKV@ reads. Expanding an inserted
  // value again would never finish, so it must stay as it is, while a second macro further along
  // the line is still replaced.
  values[2] = "@UPLOADNAME@";
  values[0] = "X@FILENAMEKV@Y";
  EXPECT_EQ(expandMacroLine(values, "@UPLOADNAME@ and @UPLOADNAME@").text,
            "@UPLOADNAME@ and @UPLOADNAME@");
  EXPECT_EQ(expandMacroLine(values, "@FILENAMEKV@@FILENAMEKV@").text,
            "X@FILENAMEKV@YX@FILENAMEKV@Y");
}

TEST(ExpandMacroLine, MorePausesWithTheRestOfTheLine) {
  ExpandedLine out = expandMacroLine(sampleValues(), "Top @FILENAME@@MORE@tail @CLS@@MORE@end");
  EXPECT_TRUE(out.morePending);
  EXPECT_EQ(out.text, "");
  EXPECT_EQ(out.moreRest, "Top <9>tail @CLS@@MORE@end");
  EXPECT_EQ(out.screenClears, 0);  // waits for the pass over the rest

  // The rest begins at the start of the line, not at the pause: one pass takes out one @MORE@ and
  // keeps @CLS@ for later, so two pauses need three passes.
  ExpandedLine second = expandMacroLine(sampleValues(), out.moreRest);
  EXPECT_EQ(second.moreRest, "Top <9>tail @CLS@end");
  ExpandedLine third = expandMacroLine(sampleValues(), second.moreRest);
  EXPECT_FALSE(third.morePending);
  EXPECT_EQ(third.text, "Top <9>tail end");
  EXPECT_EQ(third.screenClears, 1);
}

TEST(ExpandMacroLine, ClsClearsAndLeavesTheRest) {
  ExpandedLine out = expandMacroLine(sampleValues(), "@CLS@");
  EXPECT_EQ(out.text, "");
  EXPECT_EQ(out.screenClears, 1);
  out = expandMacroLine(sampleValues(), "@CLS@Hello@CLS@");
  EXPECT_EQ(out.text, "Hello");
  EXPECT_EQ(out.screenClears, 2);
}

}  // namespace
}  // namespace korva::door
