// A door on test doubles as a remote ANSI colour caller on node 1 sees it:
// one hour left at 12:00:00, link open, local display on.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/program_exit.h"
#include "door/door.h"
#include "door/door_builder.h"
#include "support/test_platform.h"

namespace korva::door {

class DoorIoTest : public ::testing::Test {
 protected:
  DoorIoTest() {
    Session& s = door.session;
    s.localSession = false;
    s.displayOn = -1;
    s.colorGraphics = true;
    s.ansiCapable = true;
    s.linkOpen = true;
    s.keyboardTimeoutMinutes = 3;
    s.pageLength = 23;
    s.nodeRoot = "C:\\PCB\\NODE1\\";
    s.inputColorSequence = ansiEsc("[37;0m");
    tp.files.addDirectory("C:\\PCB\\NODE1");
    tp.link.isOpen = true;
    tp.clock.setTime(12, 0, 0);
    door.setUpTerminal();
    door.terminal.startClock(60);
  }

  // Runs `f`; true when it ended the run.
  template <typename F>
  bool endsRun(F f) {
    try {
      f();
    } catch (const ProgramExit&) {
      return true;
    }
    return false;
  }

  std::string sent() { return tp.link.takeSent(); }

  // The characters of a local screen row, columns from..to.
  std::string screenText(int row, int from = 1, int to = 80) const {
    std::string text;
    for (int col = from; col <= to; ++col)
      text += static_cast<char>(door.terminal.screen().cells().at(row, col).ch);
    return text;
  }
  int attrAt(int row, int col) const {
    return door.terminal.screen().cells().at(row, col).attr;
  }

  test::TestPlatform tp;
  platform::Platform p = tp.platform();
  Door door{p};
};

}  // namespace korva::door
