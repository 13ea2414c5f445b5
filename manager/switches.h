// kvdbm's command line, read once by main into one value that the run only
// reads: the DOS switches, found anywhere in the upper-cased tail, the
// commands that only read, and the Linux-style --help and --version.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korva::manager {

enum class PlainCommand { kNone, kExportJson, kExportCsv, kCheck, kDead, kMistyped };

// The commands that only read: /EXPORT:JSON, /EXPORT:CSV, /CHECK, /DEAD:N.
struct PlainSwitches {
  PlainCommand command = PlainCommand::kNone;
  int32_t days = 0;   // /DEAD:N
  std::string error;  // kMistyped: what is wrong with the command line
  // Run before any step of the manager's start; /DEAD runs once the board's
  // configuration (KORVA.CNF, the host's main configuration) is read.
  bool runsFirst() const {
    return command != PlainCommand::kNone && command != PlainCommand::kDead;
  }
};

// What is printed instead of running: the first of --help and --version.
enum class InfoRequest { kNone, kHelp, kVersion };

struct Switches {
  bool update = false;    // /UPDATE
  bool purge = false;     // /PURGE
  bool top = false;       // /TOP
  bool newDate = false;   // /NEWDATE
  bool event = false;     // /EVENT: no questions, messages to the caller log
  bool noBackup = false;  // /NOBAK
  bool noTest = false;    // /NOTEST: no free-space test before /UPDATE
  bool force = false;     // /FORCE: a purge may drop more than its limit
  PlainSwitches plain;
  InfoRequest info = InfoRequest::kNone;
  std::string directory;  // -C DIR: the board's directory to work in
};

// The words of the command line (argv without the program's name): the
// switches of their tail (the words joined by blanks, upper-cased, trimmed),
// the first --help or --version, which are whole words in any place, and
// "-C DIR". A word that is none of these and not made of known switches
// ("/FOO", "/UPDAT", "-h", "/?") makes the command line mistyped, naming it.
Switches parseCommandLine(const std::vector<std::string>& words);

// The switches found anywhere in an upper-cased, trimmed command tail.
Switches parseSwitches(const std::string& tail);

// The plain command such a tail asks for. Only one may be given, and none
// beside /UPDATE, /PURGE, /TOP or /NEWDATE.
PlainSwitches parsePlainSwitches(const std::string& tail);

}  // namespace korva::manager
