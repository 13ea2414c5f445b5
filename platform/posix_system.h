// Process facts on POSIX.
//
// The program directory is chosen once at the start, by the rule of
// platform/program_directory.h, from the facts findProgramDirectory gathers.
//
// Free memory is what the system could still give: MemAvailable, capped by
// the address-space limit when one is set.
#pragma once

#include <string>
#include <vector>

#include "platform/system.h"

namespace korva::platform {

class PosixSystem : public System {
 public:
  // Notes how the program was invoked, before anything changes directory.
  PosixSystem();

  std::string getEnv(const std::string& name) override;
  ProgramDirectory programDirectory() override { return directory_; }
  std::string currentDirectory() override;
  int64_t freeMemory() override;
  int usableProcessors() override;
  // Standard input and output are /dev/null unless `streams` names them;
  // standard error is /dev/null too when it is the caller's link.
  int runProgram(const std::string& program, const std::vector<std::string>& args,
                 const ProgramStreams& streams) override;
  void reportFailure(const std::string& line) override;

  // A host may hand the caller's link as standard error too; failure lines
  // are then kept from the caller (held ones too).
  void setStandardErrorIsCallerLink(bool isLink);
  // While the local screen is drawn on the terminal standard error writes
  // to, failure lines wait; release writes them and stops holding.
  void holdFailureLines() { holding_ = true; }
  void releaseFailureLines();

  void setProgramDirectory(const ProgramDirectory& directory) { directory_ = directory; }
  // The program's file name as it was invoked ("korva").
  std::string programName() const;

 private:
  void writeLine(const std::string& line);

  std::string invoked_;  // the program as it was invoked: a name or a path
  ProgramDirectory directory_;
  bool standardErrorIsCallerLink_ = false;
  bool holding_ = false;
  std::vector<std::string> held_;
};

// The program directory of this process for the door's configuration path
// `configPath` (empty for kvdbm) and kvdbm's -C `commandLineDirectory`.
// Call it before anything changes the current directory.
ProgramDirectory findProgramDirectory(const std::string& configPath,
                                      const std::string& commandLineDirectory = "");

// Makes `directory` the current directory (kvdbm works there). Empty when
// done, else why not: "cannot work in /srv/bbs/korva, named by -C (No such
// file or directory)".
std::string enterDirectory(const ProgramDirectory& directory);

}  // namespace korva::platform
