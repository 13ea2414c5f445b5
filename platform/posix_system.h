// Process facts on POSIX.
//
// The program path is the program file as it was invoked (a symbolic link
// in the board's directory counts as being there), found through PATH when
// it was invoked by name alone, else /proc/self/exe; KORVA_PROGRAM_DIR
// overrides its directory. It is a native path ("/srv/bbs/korva/korva"), as
// the sysop wrote it and as messages show it.
//
// Free memory is what the system could still give: MemAvailable, capped by
// the address-space limit when one is set.
#pragma once

#include <vector>

#include "platform/system.h"

namespace korva::platform {

constexpr const char* kProgramDirVariable = "KORVA_PROGRAM_DIR";

class PosixSystem : public System {
 public:
  // Notes how the program was invoked, before anything changes directory.
  PosixSystem();

  std::string getEnv(const std::string& name) override;
  std::string programPath() override;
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

  // The native directory of the program (no trailing "/").
  std::string programDirectory();

 private:
  void writeLine(const std::string& line);

  std::string invoked_;  // native path of the program file as invoked
  bool standardErrorIsCallerLink_ = false;
  bool holding_ = false;
  std::vector<std::string> held_;
};

// The native path of a program invoked as `argv0`: relative to `cwd` when
// it holds a "/", else the first executable of that name in the
// directories of `pathVariable`; empty when neither finds it.
std::string invokedProgram(const std::string& argv0, const std::string& cwd,
                           const std::string& pathVariable);

}  // namespace korva::platform
