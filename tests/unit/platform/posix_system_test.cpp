#include "platform/posix_system.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace korva::platform {
namespace {

TEST(PosixSystem, RunProgramPassesArgumentsLiterallyWithoutAShell) {
  char pattern[] = "/tmp/korva-run-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  PosixSystem system;
  // A shell would split this at ";" and run "rm"; exec makes it one file name.
  const std::string odd = dir + "/A.ZIP;rm -rf B.ZIP";
  EXPECT_EQ(system.runProgram("touch", {odd, dir + "/B.ZIP"}, {}), 0);
  EXPECT_TRUE(std::filesystem::exists(odd));
  EXPECT_TRUE(std::filesystem::exists(dir + "/B.ZIP"));
  EXPECT_EQ(system.runProgram("false", {}, {}), 1);
  EXPECT_EQ(system.runProgram(dir + "/no-such-program", {"X"}, {}), -1);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace korva::platform
