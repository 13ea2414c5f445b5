// Process facts: the environment, the program's own path, free memory.
#pragma once

#include <cstdint>
#include <string>

namespace korva::platform {

class System {
 public:
  virtual ~System() = default;
  // Value of an environment variable, empty when unset.
  virtual std::string getEnv(const std::string& name) = 0;
  // Full path of the running program file as a DOS-style or native path.
  virtual std::string programPath() = 0;
  // Largest block of memory the program could still get, in bytes.
  virtual int64_t freeMemory() = 0;
};

}  // namespace korva::platform
