#include "platform/directory_names.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "support/files_under_test.h"

namespace korva::platform {
namespace {

void touch(const std::string& path) { std::ofstream(path) << "x"; }

// The directory's times an hour back: its listing can be trusted.
void age(const std::string& dir) {
  timespec times[2];
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 3600;
  times[1] = times[0];
  ASSERT_EQ(::utimensat(AT_FDCWD, dir.c_str(), times, 0), 0);
}

TEST(DirectoryNames, FindsANameInAnyCaseTheFirstInByteOrder) {
  test::TempDir dir = test::TempDir::make();
  for (const char* name : {"readme", "Readme", "README", "games.zip", "A.B"}) {
    touch(dir.path + "/" + name);
  }
  DirectoryNames names;
  const struct {
    const char* asked;
    const char* found;
  } cases[] = {
      {"README", "README"},       {"readme", "README"}, {"GAMES.ZIP", "games.zip"},
      {"Games.Zip", "games.zip"}, {"a.b", "A.B"},       {"GAMES.ZI", ""},
      {"GAMES.ZIPX", ""},         {"NOSUCH.ZIP", ""},   {"", ""},
  };
  for (int round = 0; round < 2; ++round) {  // read, then from what was kept
    for (const auto& c : cases) EXPECT_EQ(names.findIgnoringCase(dir.path, c.asked), c.found);
    age(dir.path);
  }
  EXPECT_EQ(names.findIgnoringCase(dir.path + "/none", "A"), "");
}

// What is kept follows the directory: a file put there, taken away or
// renamed is seen at the next lookup, also right after the listing was read.
TEST(DirectoryNames, ChangesOfTheDirectoryAreSeen) {
  test::TempDir dir = test::TempDir::make();
  touch(dir.path + "/old.zip");
  age(dir.path);
  DirectoryNames names;
  EXPECT_EQ(names.findIgnoringCase(dir.path, "OLD.ZIP"), "old.zip");
  EXPECT_EQ(names.findIgnoringCase(dir.path, "NEW.ZIP"), "");
  touch(dir.path + "/new.zip");  // at once: within the clock step of the listing
  EXPECT_EQ(names.findIgnoringCase(dir.path, "NEW.ZIP"), "new.zip");
  ASSERT_EQ(std::rename((dir.path + "/old.zip").c_str(), (dir.path + "/Moved.zip").c_str()), 0);
  EXPECT_EQ(names.findIgnoringCase(dir.path, "OLD.ZIP"), "");
  EXPECT_EQ(names.findIgnoringCase(dir.path, "MOVED.ZIP"), "Moved.zip");
  age(dir.path);
  EXPECT_EQ(names.findIgnoringCase(dir.path, "MOVED.ZIP"), "Moved.zip");
  ASSERT_EQ(::unlink((dir.path + "/Moved.zip").c_str()), 0);
  EXPECT_EQ(names.findIgnoringCase(dir.path, "MOVED.ZIP"), "");
}

}  // namespace
}  // namespace korva::platform
