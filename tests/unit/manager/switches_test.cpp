// kvdbm's command line as main reads it, once: the switches of the joined
// tail in any case and place, and --help or --version as whole words.
#include "manager/switches.h"

#include <gtest/gtest.h>

namespace korva::manager {
namespace {

// Neighbouring words are not glued together: "/EXPORT:" and "JSON" stay a mistyped export. The
// first exact lower-case request wins, so --version before --help gives kVersion, while --HELP and
// x--help give none. A request does not hide the switches beside it.
TEST(CommandLine, SwitchesOfTheWholeTailAndTheFirstInfoRequest) {
  const struct {
    std::vector<std::string> words;
    bool update, event, force;
    PlainCommand plain;
    InfoRequest info;
  } cases[] = {
      {{}, false, false, false, PlainCommand::kNone, InfoRequest::kNone},
      {{"/update", "/Event"}, true, true, false, PlainCommand::kNone, InfoRequest::kNone},
      {{"/PURGE/EVENT/FORCE"}, false, true, true, PlainCommand::kNone, InfoRequest::kNone},
      {{"/dead:30"}, false, false, false, PlainCommand::kDead, InfoRequest::kNone},
      {{"/EXPORT:", "JSON"}, false, false, false, PlainCommand::kMistyped, InfoRequest::kNone},
      {{"--version", "--help"}, false, false, false, PlainCommand::kNone, InfoRequest::kVersion},
      {{"/UPDATE", "--help"}, true, false, false, PlainCommand::kNone, InfoRequest::kHelp},
      {{"--HELP", "-help", "x--help"},
       false,
       false,
       false,
       PlainCommand::kNone,
       InfoRequest::kNone},
  };
  for (const auto& c : cases) {
    std::string shown;
    // The brackets keep the word boundaries visible in a failure: [/EXPORT:][JSON] differs from
    // [/EXPORT:JSON].
    for (const std::string& w : c.words) shown += "[" + w + "]";
    SCOPED_TRACE(shown);
    const Switches s = parseCommandLine(c.words);
    EXPECT_EQ(s.update, c.update);
    EXPECT_EQ(s.event, c.event);
    EXPECT_EQ(s.force, c.force);
    EXPECT_EQ(s.plain.command, c.plain);
    EXPECT_EQ(s.info, c.info);
  }
  // A single word may have blanks around its switch, and the number of days is still read.
  EXPECT_EQ(parseCommandLine({" /dead:365 "}).plain.days, 365);
}

}  // namespace
}  // namespace korva::manager
