// The process facts a test chooses: environment, program directory, free
// memory.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/system.h"

namespace korva::test {

// Answers each question about the process from a public field the test can set beforehand, and
// turns actions into records. runProgram and reportFailure only append to their lists, which a
// test reads afterwards to see what was asked for and in what order.
class FakeSystem : public platform::System {
 public:
  std::string getEnv(const std::string& name) override {
    // Looking up with find keeps env as the test left it, where operator[] would add an empty
    // entry.
    auto it = env.find(name);
    return it == env.end() ? "" : it->second;
  }
  platform::ProgramDirectory programDirectory() override { return directory; }
  std::string currentDirectory() override { return cwd; }
  int64_t freeMemory() override { return memory; }
  int usableProcessors() override { return processors; }
  int runProgram(const std::string& program, const std::vector<std::string>& args,
                 const platform::ProgramStreams& streams) override {
    // The braces fill Run in field order, so input and output must stay in this sequence.
    runs.push_back({program, args, streams.input, streams.output});
    return 0;
  }
  void reportFailure(const std::string& line) override { failures.push_back(line); }

  std::map<std::string, std::string> env;
  platform::ProgramDirectory directory{"C:\\KORVA", platform::ProgramDirectory::Source::kSetting,
                                       "."};
  std::string cwd = "C:\\BBS";
  int64_t memory = 400'000;
  int processors = 1;
  struct Run {
    std::string program;
    std::vector<std::string> args;
    int input = -1;
    int output = -1;
  };
  std::vector<Run> runs;
  std::vector<std::string> failures;  // lines reportFailure was given
};

}  // namespace korva::test
