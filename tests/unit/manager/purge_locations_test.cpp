// The path lists /PURGE reads, whatever wrote them.
#include <gtest/gtest.h>

#include "common/file_services.h"
#include "manager/board_locations.h"
#include "support/memory_files.h"

namespace korva::manager {
namespace {

// CR LF, LF and a lone CR each end a line, and the last line needs no end. Blanks around a path
// are trimmed, but its last backslash stays and an empty line gives an empty location, so the
// caller has to deal with both.
TEST(PathList, LinesEndedAnyWayAndLinesWithoutEnd) {
  const std::string huge(1'000'000, 'X');  // no path is that long
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> locations;
    // Lines longer than the limit are counted, not returned. The huge line occurs twice, once
    // without an end, which makes 2.
    int overlong;
  } cases[] = {
      {"CR LF", "C:\\A\\\r\nC:\\B\r\n", {"C:\\A\\", "C:\\B"}, 0},
      {"LF, as Linux tools write", "C:\\A\\\nC:\\B\n", {"C:\\A\\", "C:\\B"}, 0},
      {"mixed, a lone CR, a last line without end",
       " C:\\A \r\nC:\\B\nC:\\C\rC:\\D",
       {"C:\\A", "C:\\B", "C:\\C", "C:\\D"},
       0},
      {"blank lines and a final Ctrl-Z", "\r\n/srv/files/\n\x1a", {"", "/srv/files/", ""}, 0},
      {"a line past the limit is skipped",
       "C:\\A\r\n" + huge + "\r\nC:\\B\r\n" + huge,
       {"C:\\A", "C:\\B"},
       2},
      {"a line at the limit is a location",
       std::string(kLocationLineLimit, 'L') + "\n",
       {std::string(kLocationLineLimit, 'L')},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::MemoryFiles disk;
    disk.addFile("C:\\PCB\\DLPATH.LST", c.text);
    FileServices files(disk);
    std::vector<std::string> locations;
    int overlong = 0;
    const LocationRead read = readPathList(files, "C:\\PCB\\DLPATH.LST", locations, overlong);
    EXPECT_EQ(read.error, 0);
    EXPECT_EQ(locations, c.locations);
    EXPECT_EQ(overlong, c.overlong);
    EXPECT_EQ(disk.openHandleCount(), 0);
  }
}

// A list that is not there and one that cannot be read must be told apart: /PURGE goes on after
// the first and stops at the second.
TEST(PathList, MissingOrUnreadable) {
  test::MemoryFiles disk;
  disk.addDirectory("C:\\PCB\\DIR.LST");
  FileServices files(disk);
  std::vector<std::string> locations;
  int overlong = 0;
  const LocationRead missing = readPathList(files, "C:\\PCB\\NONE.LST", locations, overlong);
  EXPECT_TRUE(missing.missing());
  EXPECT_FALSE(missing.unreadable());
  const LocationRead directory = readPathList(files, "C:\\PCB\\DIR.LST", locations, overlong);
  EXPECT_EQ(directory.error, 75);
  EXPECT_TRUE(directory.unreadable());
  EXPECT_TRUE(readPathList(files, "Q:\\DLPATH.LST", locations, overlong).unreadable());  // 77
  // None of the three failed reads may leave a location behind.
  EXPECT_TRUE(locations.empty());
}

}  // namespace
}  // namespace korva::manager
