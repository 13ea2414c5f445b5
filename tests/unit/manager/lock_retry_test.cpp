/*
 * Runs lockRetry against in-memory files while a door's handle keeps KORVA.DAT open, so the
 * manager's open fails with error 86 until the test lets go. Callbacks set on the fake waiter act
 * in the middle of a countdown, and the fake clock shows how many attempts were spent. The result
 * is either a handle of 0 or more, or -1 with the reason left in fileError.
 */
#include "manager/lock_retry.h"

#include <gtest/gtest.h>

#include "common/database_fixture.h"
#include "manager/manager_fixture.h"
#include "manager/manager_run.h"
#include "manager/screen.h"

namespace korva::manager {
namespace {

class LockRetry : public test::ManagerTest {
 protected:
  void SetUp() override {
    manager.palette = kColourPalette;
    tp.files.addFile("KORVA.DAT", test::databaseImage({}));
    ASSERT_EQ(tp.files.open("KORVA.DAT", platform::kRead, platform::kDenyNone, door), 0);
  }
  // The door's hold on KORVA.DAT, open from SetUp on; a test closes it to let the manager in.
  int door = -1;
};

TEST_F(LockRetry, GetsTheFileWhenTheDoorLetsGoDuringTheThirdCountdown) {
  // Each attempt is a 10-second countdown, the open and a 1-second pause.
  tp.waiter.at(22'000 + 4'500, [&] {
    EXPECT_EQ(screenText(21, 40, 34), "Attempt #3 of 10 to lock KORVA.DAT");
    EXPECT_EQ(screenText(22, 40, 37), "Pausing 5 secs (Press a key to abort)");
    EXPECT_EQ(attrAt(22, 40), 27);
    tp.files.close(door);
  });
  const int64_t start = tp.clock.monotonicMs();
  const int handle = *lockRetry(manager);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(manager.files.fileError, 0);
  EXPECT_NEAR(tp.clock.monotonicMs() - start, 32'000, 500);
  refreshScreen(manager);
  EXPECT_EQ(screenText(21, 40, 38), std::string(38, ' '));
  EXPECT_EQ(screenText(22, 40, 38), std::string(38, ' '));
  // The handle is the manager's read/write hold: a door is kept out now.
  int second = -1;
  EXPECT_EQ(tp.files.open("KORVA.DAT", platform::kRead, platform::kDenyNone, second), 86);
}

// The door never lets go, so all ten attempts run their full 11 seconds: 10 x 11,000 = 110,000 ms.
TEST_F(LockRetry, GivesUpAfterTenAttempts) {
  const int64_t start = tp.clock.monotonicMs();
  EXPECT_EQ(*lockRetry(manager), -1);
  EXPECT_EQ(manager.files.fileError, 86);
  EXPECT_NEAR(tp.clock.monotonicMs() - start, 110'000, 1'000);
  EXPECT_EQ(screenText(21, 40, 35), "Attempt #10 of 10 to lock KORVA.DAT");
}

TEST_F(LockRetry, AKeyDuringTheCountdownGivesUpAtOnce) {
  // The second countdown starts at 11,000 ms, so the key comes 2.5 seconds into it. The limit of
  // 14,100 leaves no room for the rest of that countdown.
  tp.waiter.at(13'500, [&] { tp.keyboard.press(' '); });
  const int64_t start = tp.clock.monotonicMs();
  EXPECT_EQ(*lockRetry(manager), -1);
  EXPECT_EQ(manager.files.fileError, 86);
  EXPECT_LE(tp.clock.monotonicMs() - start, 14'100);
  EXPECT_TRUE(tp.keyboard.keys.empty());  // the key is consumed
}

TEST_F(LockRetry, ADatabaseThatDisappearsIsNotWaitedFor) {
  // The file goes during the first countdown, so the first open meets error 53 instead of 86. The
  // screen still showing attempt #1 proves that no second countdown began.
  tp.waiter.at(2'000, [&] {
    tp.files.close(door);
    tp.files.remove("KORVA.DAT");
  });
  EXPECT_EQ(*lockRetry(manager), -1);
  EXPECT_EQ(manager.files.fileError, 53);
  EXPECT_EQ(screenText(21, 40, 34), "Attempt #1 of 10 to lock KORVA.DAT");
}

}  // namespace
}  // namespace korva::manager
