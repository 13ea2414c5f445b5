// kvdbm's command line as main reads it, once: the switches of the joined
// tail in any case and place, and --help or --version as whole words.
#include "manager/switches.h"

#include <gtest/gtest.h>

namespace korva::manager {
namespace {

// The words are joined with a gap, so "/EXPORT:" and "JSON" do not become one switch. The switches
// ignore case but --help does not: "--HELP" counts as mistyped. Of two info requests the first
// wins. -C takes the next word as its directory, which keeps the slashes in "/srv/bbs/korva" from
// being read as switches.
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
       PlainCommand::kMistyped,
       InfoRequest::kNone},
      {{"-C", "/srv/bbs/korva", "/TOP"},
       false,
       false,
       false,
       PlainCommand::kNone,
       InfoRequest::kNone},
  };
  for (const auto& c : cases) {
    std::string shown;
    // Brackets show in a failure message where one word ends and the next begins.
    for (const std::string& w : c.words) shown += "[" + w + "]";
    SCOPED_TRACE(shown);
    const Switches s = parseCommandLine(c.words);
    EXPECT_EQ(s.update, c.update);
    EXPECT_EQ(s.event, c.event);
    EXPECT_EQ(s.force, c.force);
    EXPECT_EQ(s.plain.command, c.plain);
    EXPECT_EQ(s.info, c.info);
  }
  EXPECT_EQ(parseCommandLine({" /dead:365 "}).plain.days, 365);
  // -C works after a switch as well as before it.
  const Switches board = parseCommandLine({"/top", "-C", "/srv/bbs/korva"});
  EXPECT_TRUE(board.top);
  EXPECT_EQ(board.directory, "/srv/bbs/korva");
  EXPECT_EQ(board.plain.command, PlainCommand::kNone);
}

// A word that is not a switch is named as typed, and nothing runs.
TEST(CommandLine, UnknownSwitchesAreNamed) {
  const struct {
    std::vector<std::string> words;
    std::string error;
  } cases[] = {
      {{"/FOO"}, "unknown switch /FOO"},
      {{"/UPDAT"}, "unknown switch /UPDAT"},
      {{"/UPDATE/evnt"}, "unknown switch /evnt"},
      {{"-h"}, "unknown switch -h"},
      {{"/?"}, "unknown switch /?"},
      {{"/UPDATE", "KORVA.DAT"}, "unknown switch KORVA.DAT"},
      {{"/UPDATE", "-C"}, "-C needs the board's directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words.back());
    // One bad word is enough: a valid /UPDATE in front of it does not save the line, and the
    // command is kMistyped.
    const Switches s = parseCommandLine(c.words);
    EXPECT_EQ(s.plain.command, PlainCommand::kMistyped);
    // Compares just the beginning, so the message may go on after the named word.
    EXPECT_EQ(s.plain.error.substr(0, c.error.size()), c.error);
  }
  // The first list spells out its type, and the bare braces after it take theirs from it. The
  // empty list belongs here too: no words at all is a missing command, not a mistyped one.
  for (const std::vector<std::string>& fine : {std::vector<std::string>{"/update/event", "/NOBAK"},
                                               {"/PURGE", "/FORCE", "/notest"},
                                               {"/CHECK"},
                                               {"/EXPORT:CSV"},
                                               {"/NEWDATE"},
                                               {}}) {
    EXPECT_NE(parseCommandLine(fine).plain.command, PlainCommand::kMistyped);
  }
}

}  // namespace
}  // namespace korva::manager
