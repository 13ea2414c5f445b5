/*
 * Pins how the command tail is split up. parseCommandLine takes the first word as the
 * configuration path and the second, unless it is a switch, as a path of its own; what is left
 * becomes upper-case switch text in which the options are looked for. isSwitchWord draws the line
 * between a second word and a switch, and isBareName tells a plain file name from one that carries
 * a drive or directory.
 */
#include "door/session/command_line.h"

#include <gtest/gtest.h>

namespace korva::door {
namespace {

TEST(CommandLine, BlankTailIsEmpty) {
  EXPECT_TRUE(parseCommandLine("").empty);
  EXPECT_TRUE(parseCommandLine(" \t  \t").empty);
  EXPECT_FALSE(parseCommandLine(" \tkorva.cnf").empty);
}

TEST(CommandLine, PathWordsKeepCaseAndLengthAndSlashes) {
  // With 120 letters in one part, the word shows that a path is not held to the 96 characters that
  // bound the switch text.
  const std::string longDir = "/srv/bbs/" + std::string(120, 'n') + "/lnode1/";
  const CommandLine line = parseCommandLine("  /srv/Bbs/korva.cnf " + longDir + " /norip NOBEEP");
  EXPECT_EQ(line.configPath, "/srv/Bbs/korva.cnf");
  EXPECT_EQ(line.secondWord, longDir);
  EXPECT_EQ(line.switchText, "/NORIP NOBEEP");
  EXPECT_FALSE(line.utilityMode) << "the /l inside the node path is no switch";
  EXPECT_TRUE(line.noRip);
  EXPECT_TRUE(line.noBeep);
  EXPECT_FALSE(line.noCallerLog);
}

TEST(CommandLine, SwitchesAsSubstringsOfTheRest) {
  struct Case {
    const char* tail;
    const char* second;
    bool utility, ppe, noRip, noCaller, noLpt, noBeep;
  };
  // Options are found by searching the text, so "/PPE/L" sets two of them and "x/Lx" still sets
  // utility mode. The last row leaves utility mode off because "/lnode/one/" is taken out as the
  // second word before the search.
  const Case cases[] = {
      {"korva.cnf c:\\pcb\\", "c:\\pcb\\", false, false, false, false, false, false},
      {"korva.cnf /L", "", true, false, false, false, false, false},
      {"korva.cnf file.zip /l", "file.zip", true, false, false, false, false, false},
      {"korva.cnf file.zip x/Lx", "file.zip", true, false, false, false, false, false},
      {"korva.cnf /PPE/L", "", true, true, false, false, false, false},
      {"korva.cnf FILE.ZIP /ppe", "FILE.ZIP", false, true, false, false, false, false},
      {"korva.cnf nocaller", "", false, false, false, true, false, false},
      {"korva.cnf node NOLPTNOCALLER", "node", false, false, false, true, true, false},
      {"korva.cnf /norip", "", false, false, true, false, false, false},
      {"korva.cnf /lnode/one/ NOBEEP", "/lnode/one/", false, false, false, false, false, true},
  };
  for (const Case& c : cases) {
    const CommandLine l = parseCommandLine(c.tail);
    EXPECT_EQ(l.secondWord, c.second) << c.tail;
    EXPECT_EQ(l.utilityMode, c.utility) << c.tail;
    EXPECT_EQ(l.ppeMode, c.ppe) << c.tail;
    EXPECT_EQ(l.noRip, c.noRip) << c.tail;
    EXPECT_EQ(l.noCallerLog, c.noCaller) << c.tail;
    EXPECT_EQ(l.noPrinter, c.noLpt) << c.tail;
    EXPECT_EQ(l.noBeep, c.noBeep) << c.tail;
  }
}

TEST(CommandLine, ConferenceSwitch) {
  // A /CONF: without digits is passed over and the next one counts, hence 7. The number has to fit
  // 16 unsigned bits: 65536 gives no value rather than wrapping to 0.
  const std::pair<const char*, std::optional<int64_t>> cases[] = {
      {"k.cnf /node/ /STDIO /CONF:0", 0},
      {"k.cnf /node/ /conf:12/stdio", 12},
      {"k.cnf /node/ /CONF: /CONF:7", 7},
      {"k.cnf /node/ /CONF:65535", 65535},
      {"k.cnf /node/ /CONF:65536", std::nullopt},
      {"k.cnf /node/ /CONF:x", std::nullopt},
      {"k.cnf /node/", std::nullopt},
  };
  for (const auto& [tail, conference] : cases) {
    EXPECT_EQ(parseCommandLine(tail).conference, conference) << tail;
  }
  // A Synchronet door line whose node directory %N comes after it.
  const CommandLine line = parseCommandLine("k.cnf /CONF:0 /sbbs/node1/");
  // The switch stands where the second word would be, so that word stays empty; the path behind it
  // does not move forward into its place.
  EXPECT_EQ(line.secondWord, "");
  EXPECT_TRUE(isSwitchWord("/CONF:3"));
}

TEST(CommandLine, SwitchTextIsCutAt96Characters) {
  // NOBEEP starts at offset 102 of the switch text, after "/L" and 100 spaces. The cut keeps
  // offsets 0 to 95, so /L is still found and NOBEEP is lost.
  const CommandLine line = parseCommandLine("k.cnf /L" + std::string(100, ' ') + "NOBEEP");
  EXPECT_EQ(line.switchText.size(), 96u);
  EXPECT_TRUE(line.utilityMode);
  EXPECT_FALSE(line.noBeep);
}

TEST(CommandLine, SwitchWordsAndBareNames) {
  EXPECT_TRUE(isSwitchWord("/L"));
  EXPECT_TRUE(isSwitchWord("/ppe/norip"));
  EXPECT_TRUE(isSwitchWord("NOBEEP"));
  EXPECT_TRUE(isSwitchWord("/SOCKET:5"));
  EXPECT_TRUE(isSwitchWord("/stdio/telnet"));
  // A leading "/L" is not enough to make a switch, or a Linux node directory could not be given as
  // the second word.
  EXPECT_FALSE(isSwitchWord("/lnode/x"));
  EXPECT_FALSE(isSwitchWord("/srv/node1"));
  EXPECT_FALSE(isSwitchWord("node1"));
  EXPECT_TRUE(isBareName("korva.cnf"));
  EXPECT_FALSE(isBareName("c:korva.cnf"));
  EXPECT_FALSE(isBareName("cnf\\korva.cnf"));
  EXPECT_FALSE(isBareName("./korva.cnf"));
}

}  // namespace
}  // namespace korva::door
