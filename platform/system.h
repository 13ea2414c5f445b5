// Process facts: the environment, the program directory, free memory,
// programs it runs, and the failure lines it leaves for whoever started it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/program_directory.h"

namespace korva::platform {

// The standard input and output a program is run with: descriptors of the
// caller's link, or -1 for /dev/null.
struct ProgramStreams {
  int input = -1;
  int output = -1;
};

class System {
 public:
  virtual ~System() = default;
  // Value of an environment variable, empty when unset.
  virtual std::string getEnv(const std::string& name) = 0;
  // Where the board's own files are (platform/program_directory.h).
  virtual ProgramDirectory programDirectory() = 0;
  // The current directory, where a relative path is found.
  virtual std::string currentDirectory() = 0;
  // Largest block of memory the program could still get, in bytes.
  virtual int64_t freeMemory() = 0;
  // Processors the program may run on (its affinity mask), at least 1.
  virtual int usableProcessors() = 0;
  // Runs `program` (a path, or a name found through PATH) with `args` as
  // its arguments, directly and never through a shell, and waits for it;
  // its standard input and output are the descriptors of `streams`, or
  // /dev/null where they are -1. Returns its exit status, or -1 when it
  // could not be started.
  virtual int runProgram(const std::string& program, const std::vector<std::string>& args,
                         const ProgramStreams& streams) = 0;
  // Tells whoever started the program why it failed: one plain line (no
  // line end) on standard error, unless standard error is the caller's link.
  virtual void reportFailure(const std::string& line) = 0;
};

}  // namespace korva::platform
