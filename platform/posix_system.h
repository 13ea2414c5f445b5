// Process facts on POSIX.
//
// The program path is /proc/self/exe, or the program's file name in the
// directory KORVA_PROGRAM_DIR names. It is given with backslashes, as DOS
// shows a path ("/srv/bbs/korva/korva" reads "\srv\bbs\korva\korva"), so that
// code cutting a path after its last "\" finds the directory; the files
// layer reads such a path as the native one it came from.
//
// Free memory is what the system could still give: MemAvailable, capped by
// the address-space limit when one is set.
#pragma once

#include "platform/system.h"

namespace korva::platform {

constexpr const char* kProgramDirVariable = "KORVA_PROGRAM_DIR";

class PosixSystem : public System {
 public:
  std::string getEnv(const std::string& name) override;
  std::string programPath() override;
  int64_t freeMemory() override;

  // The native directory of the program (no trailing "/").
  std::string programDirectory();
};

// "/a/b" as "\a\b".
std::string withBackslashes(std::string nativePath);

}  // namespace korva::platform
