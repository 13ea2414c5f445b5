// /DEAD walks the board as /PURGE does and judges what it cannot read by
// the same rule; being a list, it names such a place and lists the rest.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "common/database_fixture.h"
#include "common/little_endian.h"
#include "manager/manager_fixture.h"
#include "manager/plain_commands.h"

namespace korva::manager {
namespace {

// Builds the two-byte number 600 followed by one 600-byte record per conference, with the path
// list's name at byte 515 of its record. The second name thus lies at 2 + 600 + 515 = 1117 of the
// file. A name over 85 characters would lengthen its record and shift the ones behind it.
std::string conferenceFile(const std::vector<std::string>& pathLists) {
  std::string f(2, '\0');
  writeInt16(f.data(), 600);
  for (const std::string& list : pathLists) {
    std::string r(600, '\0');
    r.replace(515, list.size(), list);
    f += r;
  }
  return f;
}

// An index file naming IDX.ZIP in C:\FILES\I\.
std::string indexFile() {
  std::string f(128, '\0');
  writeInt16(f.data(), 1);
  // The explicit length keeps the two NULs, where a plain literal would end at the first one.
  f += std::string("IDX     ZIP\0\0", 13);
  std::string path = "C:\\FILES\\I\\";
  path.resize(64, ' ');
  return f + path;
}

class DeadFilesCommand : public test::ManagerTest {
 protected:
  void SetUp() override {
    // Given without its extension; the command opens CNAMES.@@@.
    manager.host.conferenceFilePath = "C:\\PCB\\CNAMES";
    manager.host.highestConference = 1;
    manager.host.callerLogPath = "CALLER.LOG";
    tp.files.addFile("CALLER.LOG", "");
    tp.files.addFile("C:\\PCB\\CNAMES.@@@",
                     conferenceFile({"C:\\PCB\\DLPATH0.LST", "C:\\PCB\\DLPATH1.LST"}));
    tp.files.addFile("C:\\PCB\\DLPATH0.LST", "C:\\FILES\\A\\\r\nC:\\NONE\\\r\n");
    // The leading % marks the line as an index file to read rather than a directory.
    tp.files.addFile("C:\\PCB\\DLPATH1.LST", "C:\\FILES\\B\\\r\n%C:\\PCB\\FILES.IDX\r\n");
    tp.files.addFile("C:\\PCB\\FILES.IDX", indexFile());
    // The sizes 2, 3 and 1 differ, so the totals show which place was skipped: 6 bytes with none
    // missing, 4 without A.ZIP, 5 without IDX.ZIP.
    tp.files.addFile("C:\\FILES\\A\\A.ZIP", "aa");
    tp.files.addFile("C:\\FILES\\B\\B.ZIP", "bbb");
    tp.files.addFile("C:\\FILES\\I\\IDX.ZIP", "i");
    tp.files.addFile("KORVA.DAT", test::databaseImage({test::makeRecord("A.ZIP")}, {}));
  }
  int run() {
    out.str("");
    return exitStatus([&] { return runDeadFiles(manager, out, 30); });
  }
  std::ostringstream out;
};

TEST_F(DeadFilesCommand, APlaceThatCannotBeReadIsNamedAndTheRestListed) {
  std::string newer = indexFile();
  // Setting the last byte of the 128-byte header marks the newer layout, which is refused with a
  // status of its own.
  newer[127] = 1;
  const struct {
    const char* what;
    std::function<void()> setup;
    std::string failure;  // "" none
    int status;
    const char* count;  // the list's last line
  } cases[] = {
      {"a location not there holds nothing", [] {}, "", kExitDone, "3 files, 6 bytes"},
      {"path list is a directory",
       [&] {
         tp.files.remove("C:\\PCB\\DLPATH0.LST");
         tp.files.addDirectory("C:\\PCB\\DLPATH0.LST");
       },
       "Error 75 (permission denied): cannot read C:\\PCB\\DLPATH0.LST", kExitFailed,
       "2 files, 4 bytes"},
      {"location on an unknown drive",
       [&] { tp.files.addFile("C:\\PCB\\DLPATH0.LST", "Q:\\FILES\r\nC:\\FILES\\A\r\n"); },
       "Error 77 (drive not in DRIVES.MAP): cannot read Q:\\FILES", kExitFailed,
       "3 files, 6 bytes"},
      {"index shorter than its header", [&] { tp.files.addFile("C:\\PCB\\FILES.IDX", "short"); },
       "Error 62 (file shorter than expected): cannot read C:\\PCB\\FILES.IDX", kExitFailed,
       "2 files, 5 bytes"},
      {"index of the newer layout", [&] { tp.files.addFile("C:\\PCB\\FILES.IDX", newer); },
       "Index file of a newer layout : C:\\PCB\\FILES.IDX", kExitRefused, "2 files, 5 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh file system drops what the previous case changed, such as the directory put where
    // DLPATH0.LST was. SetUp has to come before the case's own setup, which replaces some of the
    // standard files.
    tp.files = test::MemoryFiles{&tp.clock};
    SetUp();
    c.setup();
    manager.switches.event = true;  // nothing goes to the caller log all the same
    tp.system.failures.clear();
    EXPECT_EQ(run(), c.status);
    const std::vector<std::string> failures = c.failure.empty()
                                                  ? std::vector<std::string>{}
                                                  : std::vector<std::string>{"kvdbm: " + c.failure};
    EXPECT_EQ(tp.system.failures, failures);
    const std::string text = out.str();
    // Starting the search at size - 2 skips the final line end, so what follows the line end found
    // is the last line.
    EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1), std::string(c.count) + "\n");
    EXPECT_EQ(tp.files.contents("CALLER.LOG"), "");
    EXPECT_EQ(tp.files.openHandleCount(), 0);
  }
}

// Without the conference file no path list is known, so unlike an unreadable list or index it ends
// the command with nothing printed, not even a total.
TEST_F(DeadFilesCommand, AConferenceFileThatCannotBeOpenedStopsTheList) {
  manager.host.conferenceFilePath = "C:\\PCB\\NONE";
  EXPECT_EQ(run(), kExitFailed);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(
      tp.system.failures,
      std::vector<std::string>{"kvdbm: Error 53 (file not found): cannot open C:\\PCB\\NONE.@@@"});
}

}  // namespace
}  // namespace korva::manager
