// The process facts a test chooses: environment, program path, free memory.
#pragma once

#include <map>
#include <string>

#include "platform/system.h"

namespace korva::test {

class FakeSystem : public platform::System {
 public:
  std::string getEnv(const std::string& name) override {
    auto it = env.find(name);
    return it == env.end() ? "" : it->second;
  }
  std::string programPath() override { return program; }
  int64_t freeMemory() override { return memory; }

  std::map<std::string, std::string> env;
  std::string program = "C:\\KORVA\\KORVA.EXE";
  int64_t memory = 400'000;
};

}  // namespace korva::test
