/*
 * Pins the exact bytes a remote caller's terminal is sent for colours, line ends, erasing and
 * input fields, and for display lines holding @X colour codes. An encoder is set up from a
 * caller's line and input colour and then remembers the colour last taken. The colour tests
 * therefore build a fresh encoder for each case, so that no case starts from the colour another
 * left behind. Coded lines pass through splitColorCodes before the encoder sees them.
 */
#include "door/io/caller_encoder.h"

#include <gtest/gtest.h>

#include <string>

namespace korva::door {
namespace {

std::string esc(const std::string& rest) { return "\x1b" + rest; }

// Without colour the input sequence stays empty, which is why the plain caller gets no bytes for
// LineEnd::kInputColor.
CallerEncoder encoderFor(bool remote, bool ansi, bool color) {
  CallerLine line;
  line.remote = remote;
  line.ansi = ansi;
  line.color = color;
  InputColor input;
  input.sequence = color ? esc("[0;37;40m") : "";
  CallerEncoder encoder;
  encoder.setUp(line, input);
  return encoder;
}

TEST(CallerEncoder, EachColourIsItsFullSequence) {
  const struct {
    TextColor color;
    const char* sequence;
  } cases[] = {
      {TextColor{7, false, 0, false}, "[0;37;40m"},
      {TextColor{1, true, 0, false}, "[1;34;40m"},  // PC blue is ANSI 4
      {TextColor{6, false, 4, false}, "[0;33;41m"},
      {TextColor{3, true, 1, true}, "[1;36;44;5m"},
  };
  for (const auto& c : cases) {
    CallerEncoder remote = encoderFor(true, true, true);
    EXPECT_EQ(remote.take(c.color), esc(c.sequence)) << c.sequence;
    EXPECT_EQ(remote.current().attribute(), c.color.attribute());
    CallerEncoder local = encoderFor(false, true, true);
    // A local caller is sent no bytes, yet the encoder's current colour still has to change.
    EXPECT_EQ(local.take(c.color), "") << c.sequence;
    EXPECT_EQ(local.current().foreground, c.color.foreground);
  }
  // Foreground 3, plus 8 for bright, 16 for background 1 and 128 for blink, makes 155.
  EXPECT_EQ((TextColor{3, true, 1, true}.attribute()), 3 + 8 + 16 + 128);
}

TEST(CallerEncoder, LineControlsFollowTheTerminal) {
  CallerEncoder ansi = encoderFor(true, true, true);
  CallerEncoder plain = encoderFor(true, false, false);
  EXPECT_EQ(ansi.eraseLine(), "\r" + esc("[K"));
  // Without cursor control the line is overwritten with blanks, and the second return brings the
  // cursor back to its start.
  EXPECT_EQ(plain.eraseLine(), "\r" + std::string(kEraseColumns, ' ') + "\r");
  EXPECT_EQ(ansi.clearScreen(), esc("[2J") + esc("[H"));
  EXPECT_EQ(plain.clearScreen(), "\f");
  EXPECT_EQ(ansi.lineEnd(LineEnd::kNewLine), "\r\n");
  EXPECT_EQ(ansi.lineEnd(LineEnd::kStay), "");
  EXPECT_EQ(ansi.lineEnd(LineEnd::kInputColor), esc("[0;37;40m"));
  EXPECT_EQ(plain.lineEnd(LineEnd::kInputColor), "");
  // The box is five columns wide, so four steps back put the cursor on the first blank after the
  // bracket.
  EXPECT_EQ(ansi.inputField(3), esc("[1;33m") + "(   )" + esc("[4D") + esc("[0;37;40m"));
  EXPECT_EQ(encoderFor(true, true, false).inputField(2), "(  )" + esc("[3D"));
}

TEST(CallerEncoder, ColourCodesBecomeSequencesAfterAReset) {
  const struct {
    const char* line;
    const char* bytes;
    int lastAttribute;
  } cases[] = {
      {"lead@X1Eyellow", "lead\x1b[0m\x1b[1;33;44myellow", 0x1E},
      // A digit that is not hexadecimal keeps that part of the colour.
      {"@X1Ea@XG2b", "\x1b[0m\x1b[1;33;44ma\x1b[0m\x1b[0;32;44mb", 0x12},
      // "@X00" saves the colour and gives grey on black; "@XFF" brings it back.
      {"@X4Cr@X00g@XFFr", "\x1b[0m\x1b[1;31;41mr\x1b[0m\x1b[0;37;40mg\x1b[0m\x1b[1;31;41mr", 0x4C},
      {"@X8Fblink", "\x1b[0m\x1b[1;37;40;5mblink", 0x8F},
  };
  for (const auto& c : cases) {
    // In the second case @X1E gives 0x1E; the G then keeps background 1, while the 2 replaces the
    // whole foreground digit and so drops bright, leaving 0x12.
    CallerEncoder encoder = encoderFor(true, true, true);
    const ColoredLine colored = encoder.colorCoded(splitColorCodes(DisplayLine(c.line)));
    EXPECT_EQ(colored.bytes, c.bytes) << c.line;
    ASSERT_FALSE(colored.coded.empty()) << c.line;
    EXPECT_EQ(colored.coded.back().attribute, c.lastAttribute) << c.line;
    EXPECT_EQ(encoder.current().attribute(), c.lastAttribute) << c.line;
  }
  CallerEncoder encoder = encoderFor(true, true, true);
  const ColoredLine colored = encoder.colorCoded(splitColorCodes(DisplayLine("ab@X07cd@X0Eef")));
  // Text before the first code has no colour of its own, so it comes back as the lead and is not
  // counted among the coded parts.
  EXPECT_EQ(colored.lead, "ab");
  ASSERT_EQ(colored.coded.size(), 2u);
  EXPECT_EQ(colored.coded[0].text, "cd");
  EXPECT_EQ(colored.coded[1].text, "ef");
  EXPECT_EQ(colored.coded[1].attribute, 0x0E);
}

}  // namespace
}  // namespace korva::door
