// lockRetry against a door that is a real second process holding KORVA.DAT
// through the POSIX files, so the conflict is the kernel's, not a double's.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/database_fixture.h"
#include "manager/lock_retry.h"
#include "manager/manager_fixture.h"
#include "manager/manager_run.h"
#include "platform/posix_files.h"
#include "support/files_under_test.h"

namespace korva::manager {
namespace {

// A child process that opens KORVA.DAT of the current directory as a door
// does (read-only, deny none) and holds it until told to end.
class DoorProcess {
 public:
  DoorProcess() {
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ == 0) {
      platform::PosixFiles files{platform::DosPathMap({})};
      int handle = -1;
      const char result =
          static_cast<char>(files.open("KORVA.DAT", platform::kRead, platform::kDenyNone, handle));
      (void)!::write(ready[1], &result, 1);
      char c;
      (void)!::read(release[0], &c, 1);
      _exit(0);  // the kernel drops the child's locks
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    if (::read(ready[0], &openResult, 1) != 1) openResult = -1;
    ::close(ready[0]);
  }
  void end() {
    if (pid_ <= 0) return;
    (void)!::write(release_, "x", 1);
    ::close(release_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  ~DoorProcess() { end(); }

  char openResult = -1;

 private:
  pid_t pid_ = -1;
  int release_ = -1;
};

class LockRetryProcess : public test::ManagerTest {
 protected:
  void SetUp() override {
    previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path);
    std::ofstream(dir.path + "/KORVA.DAT", std::ios::binary) << test::databaseImage({});
  }
  void TearDown() override { std::filesystem::current_path(previous); }

  test::TempDir dir = test::TempDir::make();
  std::filesystem::path previous;
  platform::PosixFiles posix{platform::DosPathMap({})};
  platform::Platform onDisk{posix,   tp.clock,   display,   tp.keyboard,
                            tp.link, tp.printer, tp.system, tp.waiter};
  ManagerRun real{onDisk};
};

TEST_F(LockRetryProcess, TheThirdAttemptGetsTheFileTheDoorLetGo) {
  DoorProcess door;
  ASSERT_EQ(door.openResult, 0);
  // The door lets go during the third countdown.
  tp.waiter.at(26'500, [&] { door.end(); });
  const int64_t start = tp.clock.monotonicMs();
  const int handle = *lockRetry(real);
  ASSERT_GE(handle, 0);
  EXPECT_NEAR(tp.clock.monotonicMs() - start, 32'000, 500);
  EXPECT_EQ(screenText(21, 40, 38), std::string(38, ' '));
  // Now the manager holds it: a door's open fails.
  DoorProcess late;
  EXPECT_EQ(late.openResult, 86);
  late.end();
  real.files.closeFile(handle);
  DoorProcess after;
  EXPECT_EQ(after.openResult, 0);
}

TEST_F(LockRetryProcess, ADoorThatStaysGivesError86) {
  DoorProcess door;
  ASSERT_EQ(door.openResult, 0);
  EXPECT_EQ(*lockRetry(real), -1);
  EXPECT_EQ(real.files.fileError, 86);
}

}  // namespace
}  // namespace korva::manager
