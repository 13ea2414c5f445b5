/*
 * Compares rows 24 and 25 of the local screen, column by column, with the caller's facts from
 * ConsoleTest. Most cases change `setup`, hand it over with takeSetup() and call drawStatusLines()
 * again. A remote caller, a local caller and utility mode each get their own layout. The session
 * time check and the timed pause are tested here too.
 */
#include <gtest/gtest.h>

#include "door/io/console_fixture.h"
#include "door/io/program_title.h"

namespace korva::door {
namespace {

using StatusLinesTest = ConsoleTest;

TEST_F(StatusLinesTest, SessionTimeEndsAfterMidnightToo) {
  tp.clock.setTime(23, 0, 0);
  terminal.startClock(70);
  tp.clock.setTime(0, 5, 0);
  // checkSessionTime() moves the end over midnight by itself: 00:05 leaves five minutes, and
  // 00:10:01 is one second too late.
  EXPECT_FALSE(endsRun([&] { terminal.checkSessionTime(); }));
  EXPECT_EQ(terminal.clock().minutesLeftText(), "6");
  tp.clock.setTime(0, 10, 1);
  EXPECT_TRUE(endsRun([&] { terminal.checkSessionTime(); }));
  EXPECT_EQ(ends.ended, RunEnd::kTimeUsedUp);
}

TEST_F(StatusLinesTest, StatusLinesOfARemoteCaller) {
  terminal.drawStatusLines();
  EXPECT_EQ(screenText(24, 1, 2), "1 ");
  EXPECT_EQ(attrAt(24, 1), 0x4E);
  EXPECT_EQ(screenText(24, 3, 28), "JOHN DOE" + std::string(18, ' '));
  EXPECT_EQ(screenText(24, 29, 75), "  " + std::string(kProgramTitle));
  EXPECT_EQ(attrAt(24, 3), 0x70);
  EXPECT_EQ(attrAt(24, 75), 0x70);
  EXPECT_EQ(screenText(25, 1, 12), "G (03-15-94)");
  EXPECT_EQ(screenText(25, 13, 52), "  Sec(5)=20  Times On=7" + std::string(17, ' '));
  EXPECT_EQ(screenText(25, 53, 65), "ALT-H=Help   ");
  EXPECT_EQ(screenText(25, 66, 80), "400K  61 12:00 ");
  EXPECT_EQ(attrAt(25, 66), 0x4E);
  EXPECT_EQ(attrAt(25, 70), 0x70);
  // Column 74 holds the sysop flag, between the minutes left and the time of day.
  EXPECT_EQ(attrAt(25, 74), 0xF0);
  EXPECT_EQ(tp.display.shown, terminal.screen().cells());
}

TEST_F(StatusLinesTest, StatusLineFieldsForOtherValues) {
  struct Case {
    bool printer, alarm, bell;
    bool fossil;
    int16_t security;
    uint16_t timesOn;
    std::string middle;
  };
  // The letters keep the order P, A, B, M for printer, alarm, bell and fossil, and with none set
  // the brackets go too. Zero for the security level or the times on shows as N/A.
  const Case cases[] = {
      {true, false, false, false, 20, 7, "  Sec(5)=20  Times On=7  (P)"},
      {true, true, true, true, 0, 0, "  Sec(5)=N/A  Times On=N/A  (PABM)"},
      {false, true, false, true, 255, 65535, "  Sec(5)=255  Times On=65535  (AM)"},
  };
  for (const Case& c : cases) {
    setup.flags.printerOn = c.printer;
    setup.flags.callerAlarm = c.alarm;
    setup.flags.pageBell = c.bell;
    setup.status.fossil = c.fossil;
    setup.status.securityLevel = c.security;
    setup.status.timesOn = c.timesOn;
    takeSetup();
    terminal.drawStatusLines();
    EXPECT_EQ(screenText(25, 13, 52), c.middle + std::string(40 - c.middle.size(), ' '));
  }
  setup.status.nodeNumberText.clear();
  // Without a node number its three columns stay blank in the ordinary colour, and the name starts
  // in column 4.
  setup.status.nodeWidth = 3;
  takeSetup();
  // The field has four columns, so larger amounts of memory show as 999K.
  tp.system.memory = 5'000'000;
  terminal.drawStatusLines();
  EXPECT_EQ(screenText(24, 1, 4), "   J");
  EXPECT_EQ(attrAt(24, 1), 0x70);
  EXPECT_EQ(screenText(25, 66, 69), "999K");
}

TEST_F(StatusLinesTest, LocalCallerAndUtilityStatusLines) {
  setup.status.localCaller = true;
  takeSetup();
  terminal.drawStatusLines();
  EXPECT_EQ(screenText(24, 1, 74), " " + std::string(kLocalCallerTitle) + std::string(27, ' '));
  EXPECT_EQ(screenText(24, 75, 80), "12:00 ");
  EXPECT_EQ(screenText(25), std::string(80, ' '));

  setup.status.localCaller = false;
  setup.line.utilityMode = true;
  takeSetup();
  // With the screen emptied first, the blanks below prove that utility mode writes nothing but its
  // title.
  terminal.clearLocalScreen();
  terminal.drawStatusLines();
  EXPECT_EQ(screenText(24, 1, 48), "  " + std::string(kProgramTitle) + " ");
  EXPECT_EQ(screenText(24, 49, 80), std::string(32, ' '));
  EXPECT_EQ(screenText(25), std::string(80, ' '));
}

TEST_F(StatusLinesTest, PauseWaitsTheSecondsWithoutReadingKeys) {
  tp.keyboard.type("abc");
  const int32_t start = secondsNow();
  terminal.pause(4);
  EXPECT_GE(secondsNow() - start, 4);
  EXPECT_LE(secondsNow() - start, 5);
  // Keys typed during the pause stay queued for the next read.
  EXPECT_EQ(tp.keyboard.keys.size(), 3u);
}

}  // namespace
}  // namespace korva::door
