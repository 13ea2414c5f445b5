/*
 * Feeds the console keys, flags and clock times and reads back its status rows and the node's drop
 * file. Keys that switch a flag change it in memory and, outside utility mode, patch its bytes in
 * the drop file without changing the file's length. The console draws on the shared screen and
 * takes the time from the session clock, so a test has to move the fake clock and update the
 * session clock before it asks the console about time.
 */
#include "door/io/node_console.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_platform.h"

namespace korva::door {
namespace {

constexpr const char* kDropFile = "C:\\PCB\\NODE1\\PCBOARD.SYS";
// The first nine bytes hold the switches: two bytes each for display, printer, page bell and
// alarm, "-1" for on and " 0" for off, then one byte for the letter of Alt-N or Alt-X. The filler
// behind them shows up any write that runs too far.
const std::string kImage = "-1 0 0 0 " + std::string(135, 'x');

// The console alone, on its screen and the node's drop file.
class NodeConsoleTest : public ::testing::Test {
 protected:
  NodeConsoleTest() {
    tp.files.addDirectory("C:\\PCB\\NODE1");
    tp.files.addFile(kDropFile, kImage);
    tp.clock.setTime(12, 0, 0);
    // The clock counts the 60 minutes from the time it finds, so the fake time must be set first.
    clock.start(60);
    setup.log.printerPort = 1;
    setup.dropFilePath = kDropFile;
    setup.dropFileImage = kImage;
    setup.status.callerName = "ANN BOARD";
    setup.status.nodeNumberText = "1";
    console.setUp(setup);
  }
  std::string dropFile() { return tp.files.contents(kDropFile).value_or("<none>"); }
  std::string row(int r) const {
    std::string text;
    for (int col = 1; col <= 80; ++col) text += static_cast<char>(screen.cells().at(r, col).ch);
    return text;
  }

  test::TestPlatform tp;
  platform::Platform p = tp.platform();
  TextScreen screen{p.display};
  SessionClock clock{p.clock};
  CallerSetup setup;
  NodeConsole console{screen, clock, p};
};

TEST_F(NodeConsoleTest, EachKeyIsTakenOrLeftToTheCaller) {
  const struct {
    const char* name;
    int key;
    NodeConsole::Key result;
    const char* dropFileStart;  // its first 10 bytes after the key
  } cases[] = {
      {"a caller's key", 'a', NodeConsole::Key::kNotSysopKey, "-1 0 0 0 x"},
      {"F3: printer", -61, NodeConsole::Key::kTaken, "-1-1 0 0 x"},
      {"F4: page bell", -62, NodeConsole::Key::kTaken, "-1 0-1 0 x"},
      {"F7: alarm", -65, NodeConsole::Key::kTaken, "-1 0 0-1 x"},
      {"Alt-N", -49, NodeConsole::Key::kTaken, "-1 0 0 0Nx"},
      {"Alt-X", -45, NodeConsole::Key::kTaken, "-1 0 0 0Xx"},
      {"Alt-B", -48, NodeConsole::Key::kRingCaller, "-1 0 0 0 x"},
      {"F9: display off", -67, NodeConsole::Key::kTaken, " 0 0 0 0 x"},
      {"another scan code", -72, NodeConsole::Key::kTaken, "-1 0 0 0 x"},
  };
  for (const auto& c : cases) {
    tp.files.addFile(kDropFile, kImage);
    // The file is restored and the console set up again for each case, as a switch left over from
    // the previous key would toggle back instead of on.
    console.setUp(setup);
    EXPECT_EQ(console.handleKey(c.key), c.result) << c.name;
    EXPECT_EQ(dropFile().substr(0, 10), c.dropFileStart) << c.name;
    EXPECT_EQ(dropFile().size(), kImage.size()) << c.name;
  }
}

TEST_F(NodeConsoleTest, TheStatusRowsShowTheCallerAndTheFlags) {
  console.drawStatusLines();
  EXPECT_EQ(row(24).substr(0, 12), "1 ANN BOARD ");
  EXPECT_EQ(row(25).substr(73, 1), " ");
  console.handleKey(-49);
  // The index counts from 0, so this is screen column 74.
  EXPECT_EQ(row(25).substr(73, 1), "N");
  console.handleKey(-65);
  EXPECT_NE(row(25).find("(A)"), std::string::npos) << row(25);
  // Alt-H: the help line, gone after its 15 seconds.
  console.handleKey(-35);
  EXPECT_EQ(row(25).substr(0, 10), "F3=Printer");
  tp.clock.setTime(12, 0, 20);
  clock.update();
  console.expireHelpLine();
  EXPECT_NE(row(25).substr(0, 10), "F3=Printer");
}

TEST_F(NodeConsoleTest, ALocalCallerAndUtilityModeKeepTheirKeys) {
  setup.status.localCaller = true;
  console.setUp(setup);
  EXPECT_EQ(console.handleKey(-61), NodeConsole::Key::kTaken);
  // With a local caller the printer key is still swallowed but switches nothing.
  EXPECT_FALSE(console.flags().printerOn);

  setup.status.localCaller = false;
  setup.line.utilityMode = true;
  console.setUp(setup);
  // In utility mode F9 is swallowed and the display stays on, whereas F4 does switch the page
  // bell, though only in memory.
  EXPECT_EQ(console.handleKey(-67), NodeConsole::Key::kTaken);
  EXPECT_TRUE(console.flags().displayOn);
  EXPECT_EQ(console.handleKey(-62), NodeConsole::Key::kTaken);
  EXPECT_TRUE(console.flags().pageBell);
  EXPECT_EQ(dropFile(), kImage);  // nothing written back in utility mode
}

TEST_F(NodeConsoleTest, TheClockIsBehindOnceAMinuteHasGone) {
  clock.update();
  console.refreshClock();
  EXPECT_FALSE(console.clockBehind());
  tp.clock.setTime(12, 1, 30);
  clock.update();
  // At 12:01:30 a full minute has passed since the last refresh; refreshing again makes the shown
  // time current.
  EXPECT_TRUE(console.clockBehind());
  console.refreshClock();
  EXPECT_FALSE(console.clockBehind());
}

}  // namespace
}  // namespace korva::door
