// A remote caller's door session on the test doubles for the targets that
// drive the door itself: the builder's values on a board in C:\PCB\, an hour
// left, the link open, a caller log to write to, a keyboard time-out of one
// minute. What the caller types comes from the input; once it is used up,
// the waits run out on the fake clock and the session ends.
#pragma once

#include <string>

#include "common/program_exit.h"
#include "door/session/door_session.h"
#include "support/door_builder.h"
#include "support/test_platform.h"

namespace korva::fuzz {

struct FuzzDoor {
  static door::SessionValues fuzzValues() {
    door::SessionValues v = door::boardValues();
    v.nodeRoot = "C:\\PCB\\";
    v.keyboardTimeoutMinutes = 1;
    return v;
  }

  test::TestPlatform fakes;
  platform::Platform platform = fakes.platform();
  door::SessionValues values = fuzzValues();
  door::DoorSession session{platform};

  FuzzDoor() {
    fakes.files.addFile(values.host.callerLogPath, "");
    fakes.link.isOpen = true;
    fakes.clock.setTime(12, 0, 0);
    takeValues();
    session.terminal().startClock(60);
  }

  // After a change of `values`.
  void takeValues() { session.takeValues(values); }

  // Runs `f`; a session end (a time-out, the end of the caller's time) is
  // one of the ways a run may go.
  template <typename F>
  void run(F f) {
    door::endsRun(f);
  }
};

}  // namespace korva::fuzz
