#include "manager/dead_files.h"

#include <gtest/gtest.h>

namespace korva::manager {
namespace {

TEST(DeadFiles, NeverNamedAndOldEnoughFirstThenTheOldest) {
  const int32_t today = 10000;
  const std::vector<BoardFile> files = {
      {"FRESH.ZIP", "/a/", 1, today - 30},  // exactly 30 days: not more
      {"OLD.ZIP", "/b/", 20, today - 400},
      {"NEVER.ZIP", "/b/", 300, 0, today - 31},
      // Never named and put there today (an upload the log has not yet
      // counted): no dead file.
      {"NEW.ZIP", "/a/", 9, 0, today},
      {"NEWISH.ZIP", "/a/", 9, 0, today - 30},
      {"NEVER2.ZIP", "/a/", 10, 0, today - 2000},
      {"OLDER.ZIP", "/a/", 4000, today - 900},
      {"A.ZIP", "/b/", 5, today - 400},  // the same day: by directory, then name
      {"AGAIN.ZIP", "/a/", 6, today - 400},
      {"EARLY\x1b[2J.ZIP", "/a/", 7, -5},  // a date before 1980 is still a date
      {"YESTERDAY.ZIP", "/a/", 8, today - 31},
  };
  const std::vector<BoardFile> dead = deadFiles(files, today, 30);
  std::vector<std::string> names;
  for (const BoardFile& f : dead) names.push_back(f.name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"NEVER2.ZIP", "NEVER.ZIP", "EARLY\x1b[2J.ZIP", "OLDER.ZIP",
                                      "AGAIN.ZIP", "A.ZIP", "OLD.ZIP", "YESTERDAY.ZIP"}));
  EXPECT_EQ(deadFilesText({dead[1], dead[2], dead[4]}),
            "NEVER.ZIP\t300\tnever\t/b/\n"
            "EARLY?[2J.ZIP\t7\t1979-12-26\t/a/\n"
            "AGAIN.ZIP\t6\t2006-04-13\t/a/\n"
            "3 files, 313 bytes\n");
  EXPECT_EQ(deadFilesText({}), "0 files, 0 bytes\n");
  EXPECT_EQ(lastActivity(300, 0), 300);
  EXPECT_EQ(lastActivity(300, 500), 500);
  EXPECT_EQ(lastActivity(0, 0), 0);
}

}  // namespace
}  // namespace korva::manager
