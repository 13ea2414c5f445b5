// The door's command line. Words 1 and 2 are paths (the configuration file,
// then the node directory, or in utility and PPE mode the file to profile)
// unless word 2 is a switch word; the switches are searched as plain
// substrings of the rest of the tail, upper-cased and cut at 96 characters.
// Path words keep their case and length, since Linux paths need both and
// contain the "/" that the switches start with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace korva::door {

struct CommandLine {
  bool empty = true;         // only blanks and tabs
  std::string configPath;    // word 1, as written
  std::string secondWord;    // word 2 when it is not a switch word, as written
  std::string switchText;    // the rest, upper-cased, at most 96 characters
  bool utilityMode = false;  // "/L"
  bool ppeMode = false;      // "/PPE"
  bool noRip = false;        // "/NORIP"
  bool noCallerLog = false;  // "NOCALLER"
  bool noPrinter = false;    // "NOLPT"
  bool noBeep = false;       // "NOBEEP"
  // "/CONF:n": the conference whose download areas the caller gets,
  // whatever the drop file says (Synchronet writes a message sub-board
  // where PCBOARD.SYS holds the conference).
  std::optional<int64_t> conference;
};

CommandLine parseCommandLine(const std::string& tail);

// True when the word reads as switches rather than a path: upper-cased, it
// begins with a known switch and every later "/" starts another one.
bool isSwitchWord(const std::string& word);

// A configuration name with no drive, directory or separator, which is looked
// for in the program's directory.
bool isBareName(const std::string& path);

}  // namespace korva::door
