/*
 * Drives the operator's side of the door without going through line input: key codes go straight
 * to handleLocalKey, and the effects are read from the session, the local screen, the host file
 * and the caller log. Extended keys are negative scan codes, so F3 is -61 and Alt-N is -49. A flag
 * key has to change the session and the host file together. Other tests move the fake clock by
 * hand and call updateClock before they look at what depends on the time.
 */
#include "door/io/local_console.h"

#include <gtest/gtest.h>

#include "door/io/caller_output.h"
#include "door/io/program_title.h"
#include "door/io_fixture.h"

namespace korva::door {
namespace {

const char* const kHostFile = "C:\\PCB\\NODE1\\PCBOARD.SYS";
const char* const kCallerLog = "C:\\PCB\\MAIN\\CALLER1";

class LocalConsoleTest : public DoorIoTest {
 protected:
  // Adds to the remote caller of the base fixture what the status lines print. The caller log's
  // directory exists but not the log itself, so a test that wants log lines must add the file
  // first.
  LocalConsoleTest() {
    Session& s = door.session;
    s.nodeNumber = 1;
    s.nodeNumberText = "1";
    s.callerName = "JOHN DOE                 ";
    s.displayModeLetter = "G";
    s.userRecordDate = "(03-15-94)";
    s.conferenceNumber = 5;
    s.securityLevel = 20;
    s.timesOn = 7;
    s.printerPort = 1;
    s.callerLogPath = kCallerLog;
    door.console.statusHighlight = 0x4E;
    // Four flags of two characters each, "-1" or " 0", stand at offsets 0 (display), 2 (printer),
    // 4 (page bell) and 6 (alarm). The sysop flag is the single character at offset 8. With the
    // 135 filler characters the image is 144 bytes long.
    s.hostSessionImage = "-1 0 0 0 " + std::string(135, 'x');
    tp.files.addFile(kHostFile, s.hostSessionImage);
    tp.files.addDirectory("C:\\PCB\\MAIN");
  }
  std::string hostFile() { return tp.files.contents(kHostFile).value_or("<none>"); }
};

TEST_F(LocalConsoleTest, MinutesLeftRoundUp) {
  struct Case {
    int32_t secondsLeft;
    std::string text;
  };
  // The text is the whole minutes plus one, so an exact minute goes up too: 60 seconds give 1 + 1
  // = 2. Division cuts toward zero, so -61 gives -1 + 1 = 0.
  for (const Case& c : {Case{45, "1"}, Case{59, "1"}, Case{60, "2"}, Case{0, "1"}, Case{-61, "0"},
                        Case{3599, "60"}}) {
    door.session.sessionEndSeconds = 12 * 3600 + c.secondsLeft;
    updateClock(door);
    EXPECT_EQ(door.console.minutesLeftText, c.text) << c.secondsLeft;
  }
}

TEST_F(LocalConsoleTest, SessionTimeRollsOverMidnightOnce) {
  door.console.sessionStartSeconds = 23 * 3600;
  door.session.sessionEndSeconds = 24 * 3600 + 600;
  // The clock now reads less than the session's start, which marks midnight. The end becomes 87000
  // - 86400 = 600, and the 300 seconds left show as 5 + 1 = 6.
  tp.clock.setTime(0, 5, 0);
  EXPECT_FALSE(endsRun([&] { checkSessionTime(door); }));
  EXPECT_EQ(door.session.sessionEndSeconds, 600);
  EXPECT_EQ(door.console.minutesLeftText, "6");
  // 00:10:01 is second 601, one past the moved end.
  tp.clock.setTime(0, 10, 1);
  EXPECT_TRUE(endsRun([&] { checkSessionTime(door); }));
}

TEST_F(LocalConsoleTest, StatusLinesOfARemoteCaller) {
  drawStatusLines(door);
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
  // Column 74 holds the sysop flag. It has the blink attribute even while the flag is a blank.
  EXPECT_EQ(attrAt(25, 74), 0xF0);
  EXPECT_EQ(door.console.shownMinutesText, "61");
  // Drawing must also reach the display, not just the door's own cells.
  EXPECT_EQ(tp.display.shown, door.screen.cells());
}

TEST_F(LocalConsoleTest, StatusLineFieldsForOtherValues) {
  struct Case {
    int printer, alarm, bell;
    bool fossil;
    int16_t security;
    uint16_t timesOn;
    std::string middle;
  };
  // The letters keep the order P, A, B, M for printer, alarm, bell and fossil mode, whichever are
  // on. Zero shows as N/A for both numbers, and 65535 checks that the count is printed unsigned.
  const Case cases[] = {
      {-1, 0, 0, false, 20, 7, "  Sec(5)=20  Times On=7  (P)"},
      {-1, -1, -1, true, 0, 0, "  Sec(5)=N/A  Times On=N/A  (PABM)"},
      {0, -1, 0, true, 255, 65535, "  Sec(5)=255  Times On=65535  (AM)"},
  };
  for (const Case& c : cases) {
    Session& s = door.session;
    s.printerOn = c.printer;
    s.callerAlarm = c.alarm;
    s.pageBell = c.bell;
    s.fossilMode = c.fossil;
    s.securityLevel = c.security;
    s.timesOn = c.timesOn;
    drawStatusLines(door);
    EXPECT_EQ(screenText(25, 13, 52), c.middle + std::string(40 - c.middle.size(), ' '));
  }
  // Without a node number its columns stay blank and lose the highlight; a width of 3 puts the
  // name in column 4.
  door.session.nodeNumberText.clear();
  door.session.nodeWidth = 3;
  // Memory is shown in at most three digits, so 5,000,000 bytes appear as 999K.
  tp.system.memory = 5'000'000;
  drawStatusLines(door);
  EXPECT_EQ(screenText(24, 1, 4), "   J");
  EXPECT_EQ(attrAt(24, 1), 0x70);
  EXPECT_EQ(screenText(25, 66, 69), "999K");
}

TEST_F(LocalConsoleTest, LocalCallerAndUtilityStatusLines) {
  door.session.localCaller = true;
  drawStatusLines(door);
  EXPECT_EQ(screenText(24, 1, 74), " " + std::string(kLocalCallerTitle) + std::string(27, ' '));
  EXPECT_EQ(screenText(24, 75, 80), "12:00 ");
  EXPECT_EQ(screenText(25), std::string(80, ' '));

  door.session.localCaller = false;
  door.session.utilityMode = true;
  // Starts from empty cells, so the local caller's title and clock cannot be mistaken for output
  // of the second drawing.
  door.screen.clearWholeScreen();
  drawStatusLines(door);
  EXPECT_EQ(screenText(24, 1, 48), "  " + std::string(kProgramTitle) + " ");
  EXPECT_EQ(screenText(24, 49, 80), std::string(32, ' '));
  EXPECT_EQ(screenText(25), std::string(80, ' '));
}

TEST_F(LocalConsoleTest, FlagKeysToggleAndWriteTheHostFileBack) {
  struct Case {
    int key;
    int Session::*flag;
    // Counted from 1, hence the c.position - 1 below.
    size_t position;
  };
  const Case cases[] = {
      {-61, &Session::printerOn, 3}, {-62, &Session::pageBell, 5}, {-65, &Session::callerAlarm, 7}};
  for (const Case& c : cases) {
    EXPECT_TRUE(handleLocalKey(door, c.key));
    EXPECT_EQ(door.session.*c.flag, -1);
    EXPECT_EQ(hostFile().substr(c.position - 1, 2), "-1");
    EXPECT_TRUE(handleLocalKey(door, c.key));
    EXPECT_EQ(door.session.*c.flag, 0);
    EXPECT_EQ(hostFile().substr(c.position - 1, 2), " 0");
  }
  // Both values are two characters wide, so toggling overwrites in place and the file keeps its
  // length.
  EXPECT_EQ(hostFile().size(), 144u);
}

TEST_F(LocalConsoleTest, F3NeedsAPrinter) {
  door.session.printerPort = 0;
  // The key still counts as handled, but without a printer neither the flag nor the file may
  // change.
  EXPECT_TRUE(handleLocalKey(door, -61));
  EXPECT_EQ(door.session.printerOn, 0);
  EXPECT_EQ(hostFile(), door.session.hostSessionImage);
}

TEST_F(LocalConsoleTest, SysopFlagCycles) {
  struct Step {
    int key;
    char flag;
  };
  // N and X share one character: pressing the key of the flag that is set clears it, and pressing
  // the other key replaces it. After X, Alt-N gives N directly, with no blank between.
  for (const Step& s : {Step{-49, 'N'}, Step{-49, ' '}, Step{-45, 'X'}, Step{-49, 'N'},
                        Step{-45, 'X'}, Step{-45, ' '}}) {
    EXPECT_TRUE(handleLocalKey(door, s.key));
    EXPECT_EQ(door.session.sysopFlagChar, s.flag);
    EXPECT_EQ(hostFile()[8], s.flag);
    EXPECT_EQ(door.screen.cells().at(25, 74).ch, s.flag);
  }
}

TEST_F(LocalConsoleTest, F9BlanksTheScreenAndAnyKeyBringsItBack) {
  drawStatusLines(door);
  EXPECT_TRUE(handleLocalKey(door, -67));
  EXPECT_EQ(door.session.displayOn, 0);
  EXPECT_EQ(screenText(24), std::string(80, ' '));
  EXPECT_FALSE(door.screen.cells().cursorVisible);
  EXPECT_EQ(hostFile().substr(0, 2), " 0");

  // The key that brings the display back is used up by that, hence true. The same key returns
  // false once the display is on, which leaves it to the caller as typed text.
  EXPECT_TRUE(handleLocalKey(door, 'a'));
  EXPECT_NE(door.session.displayOn, 0);
  EXPECT_EQ(screenText(23, 1, 21), "[ DISPLAY IS NOW ON ]");
  EXPECT_EQ(attrAt(23, 1), 0x70);
  EXPECT_EQ(screenText(24, 1, 2), "1 ");
  EXPECT_EQ(hostFile().substr(0, 2), "-1");
  EXPECT_FALSE(handleLocalKey(door, 'a'));

  door.session.utilityMode = true;
  // In utility mode F9 is swallowed, but the screen stays on.
  EXPECT_TRUE(handleLocalKey(door, -67));
  EXPECT_NE(door.session.displayOn, 0);
}

TEST_F(LocalConsoleTest, CtrlCIsDroppedWhileTheBreakKeysAreHooked) {
  door.session.displayOn = 0;
  hookBreakKeys(door);
  tp.keyboard.press(3);
  // Key 3 is Ctrl-C. While hooked, 0 comes back in its place; after unhooking the code itself
  // does.
  EXPECT_EQ(readLocalKey(door), 0);
  unhookBreakKeys(door);
  tp.keyboard.press(3);
  EXPECT_EQ(readLocalKey(door), 3);
}

TEST_F(LocalConsoleTest, LocalCallerIgnoresSysopKeysButNotTheDisplaySwitch) {
  door.session.localCaller = true;
  // Each key is reported as handled, so none ends up in typed text, yet the checks below find no
  // flag, help line or beep.
  for (int key : {-61, -62, -65, -67, -35, -49, -45, -48}) EXPECT_TRUE(handleLocalKey(door, key));
  EXPECT_EQ(door.session.printerOn, 0);
  EXPECT_EQ(door.session.pageBell, 0);
  EXPECT_EQ(door.session.callerAlarm, 0);
  EXPECT_NE(door.session.displayOn, 0);
  EXPECT_EQ(door.session.sysopFlagChar, ' ');
  EXPECT_FALSE(door.console.helpLineShown);
  EXPECT_EQ(sent(), "");
  // Set by hand, since F9 does nothing for a local caller.
  door.session.displayOn = 0;
  EXPECT_TRUE(handleLocalKey(door, 'x'));
  EXPECT_NE(door.session.displayOn, 0);
}

TEST_F(LocalConsoleTest, HelpLineLastsFifteenSeconds) {
  EXPECT_TRUE(handleLocalKey(door, -35));
  EXPECT_EQ(screenText(25, 1, 64),
            "F3=Printer F4=Page F7=Alarm F9=Screen Alt-> N=Next X=DOS B=Beep ");
  // The line is still there at exactly 15 seconds and goes at 16.
  tp.clock.advanceSeconds(15);
  updateClock(door);
  expireHelpLine(door);
  EXPECT_TRUE(door.console.helpLineShown);
  tp.clock.advanceSeconds(1);
  updateClock(door);
  expireHelpLine(door);
  EXPECT_FALSE(door.console.helpLineShown);
  EXPECT_EQ(screenText(25, 1, 12), "G (03-15-94)");

  tp.clock.setTime(23, 59, 55);
  updateClock(door);
  EXPECT_TRUE(handleLocalKey(door, -35));
  // From 23:59:55 to 00:00:11 is 16 seconds, though the second of the day falls from 86395 to 11;
  // a plain difference would be negative and keep the line up.
  tp.clock.setTime(0, 0, 11);
  updateClock(door);
  expireHelpLine(door);
  EXPECT_FALSE(door.console.helpLineShown);  // also when midnight came between

  // A second Alt-H takes the line away without waiting for the time.
  EXPECT_TRUE(handleLocalKey(door, -35));
  EXPECT_TRUE(handleLocalKey(door, -35));
  EXPECT_FALSE(door.console.helpLineShown);
  EXPECT_TRUE(handleLocalKey(door, -35));
  EXPECT_TRUE(handleLocalKey(door, -62));  // a flag key takes it away at once
  EXPECT_FALSE(door.console.helpLineShown);
}

TEST_F(LocalConsoleTest, OtherExtendedKeysAreSwallowedAndAltBRingsTheCaller) {
  // A key with no function is swallowed and leaves the host file alone.
  EXPECT_TRUE(handleLocalKey(door, -72));
  EXPECT_EQ(hostFile(), door.session.hostSessionImage);
  EXPECT_TRUE(handleLocalKey(door, -48));
  EXPECT_EQ(sent(), "\a");
  // A local session has no one at the far end, so Alt-B is handled but sends no BEL.
  door.session.localSession = true;
  EXPECT_TRUE(handleLocalKey(door, -48));
  EXPECT_EQ(sent(), "");
}

TEST_F(LocalConsoleTest, LogLinesAreSixBlanksAndSixtyTwoCharacters) {
  tp.files.addFile(kCallerLog, "old\r\n");
  door.session.printerOn = -1;
  door.out.outText = "Profiled KORVA22.ZIP";
  logLine(door);
  door.out.outText = std::string(70, 'y');
  logLine(door);
  // The 20 characters of text are padded with 36 blanks to 56; with the six in front that makes
  // 62. The 70 y's are cut to the same 56.
  const std::string first = "      Profiled KORVA22.ZIP" + std::string(36, ' ') + "\r\n";
  const std::string second = "      " + std::string(56, 'y') + "\r\n";
  EXPECT_EQ(tp.files.contents(kCallerLog), "old\r\n" + first + second);
  EXPECT_EQ(tp.printer.printed[1], first + second);
  // Padding and cutting must not touch outText itself.
  EXPECT_EQ(door.out.outText, std::string(70, 'y'));
  EXPECT_TRUE(door.console.callerLogOpen);
}

TEST_F(LocalConsoleTest, LogLineWhereLogOrPrinterIsMissing) {
  door.session.printerOn = -1;
  door.out.outText = "x";
  // Set beforehand to see that the failed attempt to log leaves an earlier error value as it was.
  door.files.fileError = 53;
  logLine(door);  // no log file: neither log nor printer
  EXPECT_EQ(tp.printer.printed[1], "");
  EXPECT_EQ(door.files.fileError, 53);

  // With the log switched off by option, the printer gets its line without a log, and no log file
  // is created.
  door.session.noCallerLogOption = true;
  logLine(door);
  EXPECT_EQ(tp.printer.printed[1], "      x" + std::string(55, ' ') + "\r\n");
  EXPECT_FALSE(tp.files.exists(kCallerLog));

  tp.printer.readyPrinters[1] = false;
  logLine(door);
  // Still the one line from before, 6 + 56 + 2 characters: a printer that is not ready gets
  // nothing more.
  EXPECT_EQ(tp.printer.printed[1].size(), 64u);

  tp.files.addFile(kCallerLog, "");
  door.session.noCallerLogOption = false;
  // Utility mode writes no log line even though the file now exists and the option is off.
  door.session.utilityMode = true;
  logLine(door);
  EXPECT_EQ(tp.files.contents(kCallerLog), "");
}

TEST_F(LocalConsoleTest, PauseWaitsTheSecondsWithoutReadingKeys) {
  tp.keyboard.type("abc");
  const int32_t start = secondsNow();
  pauseSeconds(door, 4);
  EXPECT_GE(secondsNow() - start, 4);
  EXPECT_LE(secondsNow() - start, 5);
  // Keys typed during the pause stay queued for the next input.
  EXPECT_EQ(tp.keyboard.keys.size(), 3u);
}

}  // namespace
}  // namespace korva::door
