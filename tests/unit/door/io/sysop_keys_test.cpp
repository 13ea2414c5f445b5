/*
 * Passes local key codes to handleLocalKey() and checks the flags, the status lines and the drop
 * file written back. Extended keys are negative numbers, such as -62 for F4, and a true result
 * means the key was used up and is not input. Flag keys change SysopFlags, then the matching
 * characters of the drop file. Local callers and utility mode restrict what the keys may do.
 */
#include <gtest/gtest.h>

#include "door/io/console_fixture.h"

namespace korva::door {
namespace {

using SysopKeysTest = ConsoleTest;

TEST_F(SysopKeysTest, FlagKeysToggleAndWriteTheHostFileBack) {
  struct Case {
    int key;
    bool SysopFlags::*flag;
    // Counted from 1. Each flag takes two characters in the drop file, "-1" for on and " 0" for
    // off.
    size_t position;
  };
  const Case cases[] = {{-61, &SysopFlags::printerOn, 3},
                        {-62, &SysopFlags::pageBell, 5},
                        {-65, &SysopFlags::callerAlarm, 7}};
  for (const Case& c : cases) {
    EXPECT_TRUE(terminal.handleLocalKey(c.key));
    EXPECT_TRUE(terminal.flags().*c.flag);
    EXPECT_EQ(hostFile().substr(c.position - 1, 2), "-1");
    EXPECT_TRUE(terminal.handleLocalKey(c.key));
    EXPECT_FALSE(terminal.flags().*c.flag);
    EXPECT_EQ(hostFile().substr(c.position - 1, 2), " 0");
  }
  // Nine characters of flags and 135 of filler: a toggle overwrites in place and never changes the
  // size.
  EXPECT_EQ(hostFile().size(), 144u);
}

TEST_F(SysopKeysTest, F3NeedsAPrinter) {
  setup.log.printerPort = 0;
  takeSetup();
  // The key is still used up, but neither the flag nor the file changes.
  EXPECT_TRUE(terminal.handleLocalKey(-61));
  EXPECT_FALSE(terminal.flags().printerOn);
  EXPECT_EQ(hostFile(), setup.dropFileImage);
}

TEST_F(SysopKeysTest, SysopFlagCycles) {
  struct Step {
    int key;
    char flag;
  };
  // Alt-N (-49) and Alt-X (-45) share one flag: a key pressed again clears its own letter, and the
  // other key replaces it. The letter goes to the ninth character of the file and to column 74 of
  // row 25.
  for (const Step& s : {Step{-49, 'N'}, Step{-49, ' '}, Step{-45, 'X'}, Step{-49, 'N'},
                        Step{-45, 'X'}, Step{-45, ' '}}) {
    EXPECT_TRUE(terminal.handleLocalKey(s.key));
    EXPECT_EQ(terminal.flags().sysopFlag, s.flag);
    EXPECT_EQ(hostFile()[8], s.flag);
    EXPECT_EQ(terminal.screen().cells().at(25, 74).ch, s.flag);
  }
}

TEST_F(SysopKeysTest, F9BlanksTheScreenAndAnyKeyBringsItBack) {
  terminal.drawStatusLines();
  EXPECT_TRUE(terminal.handleLocalKey(-67));
  EXPECT_FALSE(terminal.flags().displayOn);
  EXPECT_EQ(screenText(24), std::string(80, ' '));
  EXPECT_FALSE(terminal.screen().cells().cursorVisible);
  EXPECT_EQ(hostFile().substr(0, 2), " 0");

  // The key that brings the screen back is swallowed; the next 'a' returns false and counts as
  // input.
  EXPECT_TRUE(terminal.handleLocalKey('a'));
  EXPECT_TRUE(terminal.flags().displayOn);
  EXPECT_EQ(screenText(23, 1, 21), "[ DISPLAY IS NOW ON ]");
  EXPECT_EQ(attrAt(23, 1), 0x70);
  EXPECT_EQ(screenText(24, 1, 2), "1 ");
  EXPECT_EQ(hostFile().substr(0, 2), "-1");
  EXPECT_FALSE(terminal.handleLocalKey('a'));

  setup.line.utilityMode = true;
  takeSetup();
  // Utility mode uses up F9 as well but leaves the display on.
  EXPECT_TRUE(terminal.handleLocalKey(-67));
  EXPECT_TRUE(terminal.flags().displayOn);
}

TEST_F(SysopKeysTest, CtrlCIsDroppedWhileTheBreakKeysAreHooked) {
  terminal.hookBreakKeys();
  tp.keyboard.press(3);
  // 0 stands for no key, so the Ctrl-C is lost and not kept for later.
  EXPECT_EQ(terminal.readLocalKey(), 0);
  terminal.unhookBreakKeys();
  tp.keyboard.press(3);
  EXPECT_EQ(terminal.readLocalKey(), 3);
}

TEST_F(SysopKeysTest, LocalCallerIgnoresSysopKeysButNotTheDisplaySwitch) {
  setup.status.localCaller = true;
  takeSetup();
  for (int key : {-61, -62, -65, -67, -35, -49, -45, -48}) {
    // Each key is used up without effect, and Alt-B (-48) sends no bell either.
    EXPECT_TRUE(terminal.handleLocalKey(key));
  }
  EXPECT_FALSE(terminal.flags().printerOn);
  EXPECT_FALSE(terminal.flags().pageBell);
  EXPECT_FALSE(terminal.flags().callerAlarm);
  EXPECT_TRUE(terminal.flags().displayOn);
  EXPECT_EQ(terminal.flags().sysopFlag, ' ');
  EXPECT_EQ(sent(), "");
  // F9 cannot blank the screen here, so the setup starts with the display off.
  setup.flags.displayOn = false;
  takeSetup();
  EXPECT_TRUE(terminal.handleLocalKey('x'));
  EXPECT_TRUE(terminal.flags().displayOn);
}

TEST_F(SysopKeysTest, HelpLineLastsFifteenSeconds) {
  const std::string kHelpLine = "F3=Printer F4=Page F7=Alarm F9=Screen Alt-> N=Next X=DOS B=Beep ";
  EXPECT_TRUE(terminal.handleLocalKey(-35));
  EXPECT_EQ(screenText(25, 1, 64), kHelpLine);
  // After exactly 15 seconds the line is still there; it goes once more than 15 have passed.
  // updateClock() comes first so that the expiry check sees the new time.
  tp.clock.advanceSeconds(15);
  terminal.updateClock();
  terminal.expireHelpLine();
  EXPECT_EQ(screenText(25, 1, 64), kHelpLine);
  tp.clock.advanceSeconds(1);
  terminal.updateClock();
  terminal.expireHelpLine();
  EXPECT_EQ(screenText(25, 1, 12), "G (03-15-94)");

  tp.clock.setTime(23, 59, 55);
  terminal.updateClock();
  EXPECT_TRUE(terminal.handleLocalKey(-35));
  // 23:59:55 to 00:00:11 is 16 seconds, though the second of the day has become smaller.
  tp.clock.setTime(0, 0, 11);
  terminal.updateClock();
  terminal.expireHelpLine();
  // Also when midnight came between.
  EXPECT_EQ(screenText(25, 1, 12), "G (03-15-94)");

  EXPECT_TRUE(terminal.handleLocalKey(-35));
  // A second Alt-H takes the help line away again.
  EXPECT_TRUE(terminal.handleLocalKey(-35));
  EXPECT_EQ(screenText(25, 1, 12), "G (03-15-94)");
  EXPECT_TRUE(terminal.handleLocalKey(-35));
  EXPECT_TRUE(terminal.handleLocalKey(-62));  // a flag key takes it away at once
  EXPECT_EQ(screenText(25, 1, 12), "G (03-15-94)");
}

TEST_F(SysopKeysTest, OtherExtendedKeysAreSwallowedAndAltBRingsTheCaller) {
  EXPECT_TRUE(terminal.handleLocalKey(-72));
  EXPECT_EQ(hostFile(), setup.dropFileImage);
  EXPECT_TRUE(terminal.handleLocalKey(-48));
  // Alt-B sends the bell character to a remote caller; without one nothing is sent.
  EXPECT_EQ(sent(), "\a");
  setup.line.remote = false;
  takeSetup();
  EXPECT_TRUE(terminal.handleLocalKey(-48));
  EXPECT_EQ(sent(), "");
}

TEST_F(SysopKeysTest, TheDropFileIsWrittenBackWholeAndNeverCreated) {
  // A host that replaced the file with a longer one keeps its tail.
  tp.files.addFile(kHostFile, setup.dropFileImage + "TAIL");
  EXPECT_TRUE(terminal.handleLocalKey(-62));
  std::string expected = setup.dropFileImage;
  // Offset 4 is the page bell's field, position 5 counted from 1.
  expected.replace(4, 2, "-1");
  EXPECT_EQ(hostFile(), expected + "TAIL");

  tp.files.remove(kHostFile);
  EXPECT_TRUE(terminal.handleLocalKey(-62));
  EXPECT_FALSE(tp.files.exists(kHostFile)) << "nothing is created";

  setup.line.utilityMode = true;
  takeSetup();
  tp.files.addFile(kHostFile, "old");
  EXPECT_TRUE(terminal.handleLocalKey(-62));
  // In utility mode the key is used up but the file is left alone.
  EXPECT_EQ(hostFile(), "old");
}

}  // namespace
}  // namespace korva::door
