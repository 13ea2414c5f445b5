// Where the board's files are: the one rule both programs follow, and the
// facts the POSIX side gathers for it (a link started by its own path).
#include "platform/program_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/posix_system.h"
#include "support/files_under_test.h"

namespace korva::platform {
namespace {

using Source = ProgramDirectory::Source;

// The rules run in order: command line, setting, directory part of the configuration path, program
// link, current directory. A bare KORVA.CNF has no directory part, so the link decides, or the
// current directory when the link is empty. Relative answers are joined to the current directory:
// door/KORVA.CNF in /srv/bbs gives /srv/bbs/door. A trailing slash is dropped, except for the root
// itself.
TEST(ProgramDirectory, FirstRuleThatNamesOne) {
  const struct {
    ProgramDirectoryFacts facts;
    std::string path;
    Source source;
    std::string driveMap;
  } cases[] = {
      {{"/srv/b", "/srv/a", "/x/KORVA.CNF", "/l", "/cwd"},
       "/srv/b",
       Source::kCommandLine,
       "/srv/b"},
      {{"", "/srv/a/", "/x/KORVA.CNF", "/l", "/cwd"}, "/srv/a", Source::kSetting, "/srv/a"},
      {{"", "", "/srv/bbs/korva/KORVA.CNF", "/l", "/cwd"},
       "/srv/bbs/korva",
       Source::kConfigFile,
       "/srv/bbs/korva"},
      {{"", "", "door/KORVA.CNF", "", "/srv/bbs"},
       "/srv/bbs/door",
       Source::kConfigFile,
       "/srv/bbs/door"},
      {{"", "", "./KORVA.CNF", "", "/srv/bbs"}, "/srv/bbs", Source::kConfigFile, "/srv/bbs"},
      {{"", "", "/KORVA.CNF", "", "/srv"}, "/", Source::kConfigFile, "/"},
      // A DOS path needs the drive map to be found: the map is the current
      // directory's.
      {{"", "", "C:\\PCB\\KORVA\\KORVA.CNF", "", "/srv"},
       "C:\\PCB\\KORVA",
       Source::kConfigFile,
       "/srv"},
      {{"", "", "KORVA.CNF", "/srv/bbs/korva", "/home/s"},
       "/srv/bbs/korva",
       Source::kProgramLink,
       "/srv/bbs/korva"},
      {{"", "", "KORVA.CNF", "", "/home/s"}, "/home/s", Source::kCurrentDirectory, "/home/s"},
      {{"", "", "", "", "/"}, "/", Source::kCurrentDirectory, "/"},
      {{"board", "", "", "", "/srv"}, "/srv/board", Source::kCommandLine, "/srv/board"},
  };
  for (const auto& c : cases) {
    // The checks sit on the same lines for every row, so a failure needs the row's facts to be
    // traced.
    SCOPED_TRACE(c.facts.configPath + " in " + c.facts.currentDirectory);
    const ProgramDirectory dir = chooseProgramDirectory(c.facts);
    EXPECT_EQ(dir.path, c.path);
    EXPECT_EQ(dir.source, c.source);
    EXPECT_EQ(dir.driveMapDirectory, c.driveMap);
  }
}

// The reason in described() comes from source alone, so changing that field changes the text while
// the path stays.
TEST(ProgramDirectory, JoinsNamesAndSaysWhy) {
  ProgramDirectory dir{"/srv/bbs/korva", Source::kCurrentDirectory, "/srv/bbs/korva"};
  EXPECT_EQ(dir.withSeparator() + "KORVA.DAT", "/srv/bbs/korva/KORVA.DAT");
  EXPECT_EQ(dir.described(), "/srv/bbs/korva, the current directory");
  dir.source = Source::kSetting;
  EXPECT_EQ(dir.described(), "/srv/bbs/korva, named by KORVA_PROGRAM_DIR");
  // The root already ends in its separator; adding another would give "//".
  EXPECT_EQ((ProgramDirectory{"/", Source::kSetting, "/"}.withSeparator()), "/");
  // The separator follows the path's own style: a DOS path gets a backslash.
  EXPECT_EQ((ProgramDirectory{"C:\\KORVA", Source::kConfigFile, "."}.withSeparator()),
            "C:\\KORVA\\");
}

// The test program is no link: without a setting or a configuration path
// its directory is never taken, the current one is.
TEST(ProgramDirectory, TheInstalledProgramsDirectoryIsNotTheBoards) {
  ::unsetenv(kProgramDirVariable);
  test::TempDir dir = test::TempDir::make();
  // The working directory belongs to the whole process, so it is saved here and put back before
  // the results are checked.
  char before[4096];
  ASSERT_NE(::getcwd(before, sizeof before), nullptr);
  ASSERT_EQ(::chdir(dir.path.c_str()), 0);
  const ProgramDirectory found = findProgramDirectory("KORVA.CNF");
  ::setenv(kProgramDirVariable, "/srv/bbs/korva", 1);
  // An empty second argument names no directory, so the variable set just above decides.
  const ProgramDirectory set = findProgramDirectory("KORVA.CNF", "");
  ::unsetenv(kProgramDirVariable);
  // "." is resolved against the current directory, so this call must come before the change back.
  const ProgramDirectory named = findProgramDirectory("", ".");
  ASSERT_EQ(::chdir(before), 0);

  // The temporary path may pass through a symbolic link, while the lookup reports the resolved
  // directory; both sides must be in resolved form to compare equal.
  char real[4096];
  ASSERT_NE(::realpath(dir.path.c_str(), real), nullptr);
  EXPECT_EQ(found.source, Source::kCurrentDirectory);
  EXPECT_EQ(found.path, real);
  EXPECT_EQ(set.path, "/srv/bbs/korva");
  EXPECT_EQ(named.source, Source::kCommandLine);
  EXPECT_EQ(named.path, real);
}

// A failed entry comes back as text: the words of described() for the source, then the system's
// reason for the error.
TEST(ProgramDirectory, EnteringOneThatIsNotThere) {
  const ProgramDirectory missing{"/nonexistent/board", Source::kCommandLine, "/nonexistent/board"};
  EXPECT_EQ(enterDirectory(missing),
            "cannot work in /nonexistent/board, named by -C (No such file or directory)");
}

}  // namespace
}  // namespace korva::platform
