// A remote caller's door on the test doubles for the targets that drive the
// door itself: an hour left, the link open, a caller log to write to. What
// the caller types comes from the input; once it is used up, the waits run
// out on the fake clock and the session ends.
#pragma once

#include <string>

#include "common/program_exit.h"
#include "door/door.h"
#include "support/test_platform.h"

namespace korva::fuzz {

struct FuzzDoor {
  test::TestPlatform fakes;
  platform::Platform platform = fakes.platform();
  door::Door door{platform};

  FuzzDoor() {
    door::Session& s = door.session;
    s.localSession = false;
    s.linkOpen = true;
    s.pageLength = 23;
    s.keyboardTimeoutMinutes = 1;
    s.programDir = "C:\\KORVA\\";
    s.nodeRoot = "C:\\PCB\\";
    s.nodeNumberText = "1";
    s.callerLogPath = "C:\\PCB\\CALLER";
    s.config.unknownUploaderText = "Unavailable";
    fakes.files.addFile(s.callerLogPath, "");
    fakes.link.isOpen = true;
    fakes.clock.setTime(12, 0, 0);
    door.setUpTerminal();
    door.terminal.startClock(60);
  }

  // Runs `f`; a session end (a time-out, the end of the caller's time) is
  // one of the ways a run may go.
  template <typename F>
  void run(F f) {
    try {
      f();
    } catch (const ProgramExit&) {
    }
  }
};

}  // namespace korva::fuzz
