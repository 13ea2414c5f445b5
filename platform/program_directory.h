// The program directory: where korva and kvdbm keep the board's own files
// (KORVA.CNF, KORVA.DAT, BLOCK.DAT, DRIVES.MAP, the display files, TOPDL).
// One installed program serves any number of boards, so the directory the
// program file itself was installed to is never taken for it. The rule, the
// same for both programs, first match:
//
//   1. the directory the command line names (kvdbm -C DIR);
//   2. KORVA_PROGRAM_DIR;
//   3. the directory of the configuration file, when the door's command line
//      names it with a directory (/srv/bbs/korva/KORVA.CNF, C:\KORVA\KORVA.CNF);
//   4. the directory of a symbolic link to the program that it was started by
//      (/srv/bbs/korva/korva -> /usr/bin/korva, run as /srv/bbs/korva/korva),
//      when KORVA.CNF is in that directory;
//   5. the current directory.
#pragma once

#include <string>

namespace korva::platform {

constexpr const char* kProgramDirVariable = "KORVA_PROGRAM_DIR";

struct ProgramDirectory {
  enum class Source { kCommandLine, kSetting, kConfigFile, kProgramLink, kCurrentDirectory };

  // A native directory, or a DOS one when the configuration file was named
  // by a DOS path; no separator at its end (but "/" alone).
  std::string path;
  Source source = Source::kCurrentDirectory;

  // The native directory DRIVES.MAP is read from: `path`, or for a DOS path
  // (which needs the map to be found) the current directory.
  std::string driveMapDirectory;

  // `path` with its separator at the end, for joining a file name to it.
  std::string withSeparator() const;
  // The directory and why it was taken, in words, for messages:
  // "/srv/bbs/korva, the current directory".
  std::string described() const;
};

// What decides the directory, as the program found it at its start.
struct ProgramDirectoryFacts {
  std::string commandLineDirectory;  // kvdbm -C DIR, else empty
  std::string setting;               // the value of KORVA_PROGRAM_DIR
  std::string configPath;            // the door's first word, as written
  std::string linkDirectory;         // rule 4's directory, else empty
  std::string currentDirectory;      // native and absolute
};

// The rule above; a relative native directory is taken from the current one.
ProgramDirectory chooseProgramDirectory(const ProgramDirectoryFacts& facts);

}  // namespace korva::platform
