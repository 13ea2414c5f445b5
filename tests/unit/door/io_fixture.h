// A door on test doubles as a remote ANSI colour caller on node 1 sees it:
// one hour left at 12:00:00, link open, local display on.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/program_exit.h"
#include "door/door.h"
#include "door/io/local_console.h"
#include "support/test_platform.h"

namespace korva::door {

// ESC followed by the rest of an ANSI sequence.
inline std::string ansiEsc(const std::string& s) { return "\x1b" + s; }

class DoorIoTest : public ::testing::Test {
 protected:
  DoorIoTest() {
    Session& s = door.session;
    s.localSession = false;
    s.displayOn = -1;
    s.colorGraphics = true;
    s.ansiCapable = true;
    s.keyboardTimeoutMinutes = 3;
    s.pageLength = 23;
    s.nodeRoot = "C:\\PCB\\NODE1\\";
    tp.files.addDirectory("C:\\PCB\\NODE1");
    tp.link.isOpen = true;
    tp.clock.setTime(12, 0, 0);
    door.console.sessionStartSeconds = 12 * 3600;
    s.sessionEndSeconds = 13 * 3600;
    door.out.defaultColorSequence = ansiEsc("[37;0m");
    door.out.resetSequence = ansiEsc("[0m");
    updateClock(door);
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
      text += static_cast<char>(door.screen.cells().at(row, col).ch);
    return text;
  }
  int attrAt(int row, int col) const { return door.screen.cells().at(row, col).attr; }
  int32_t secondsNow() {
    return tp.clock.now().hour * 3600 + tp.clock.now().minute * 60 + tp.clock.now().second;
  }

  test::TestPlatform tp;
  platform::Platform p = tp.platform();
  Door door{p};
};

}  // namespace korva::door
