// A door session on the test doubles with the builder's values: a remote
// ANSI colour caller on node 1 with an hour left at 12:00:00, his link open,
// the local display on; the command loop and the session's ends are the
// real ones.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/program_exit.h"
#include "door/session/door_session.h"
#include "support/door_builder.h"
#include "support/test_platform.h"

namespace korva::door {

class SessionTest : public ::testing::Test {
 protected:
  SessionTest() {
    tp.files.addDirectory("C:\\PCB\\NODE1");
    tp.files.addDirectory("C:\\KORVA");
    tp.link.isOpen = true;
    tp.clock.setTime(12, 0, 0);
    takeValues();
    session.terminal().startClock(60);
  }

  // After a change of `values`.
  void takeValues() { session.takeValues(values); }

  std::string sent() { return tp.link.takeSent(); }

  // The characters of a local screen row, columns from..to.
  std::string screenText(int row, int from = 1, int to = 80) {
    std::string text;
    for (int col = from; col <= to; ++col)
      text += static_cast<char>(session.terminal().screen().cells().at(row, col).ch);
    return text;
  }
  int attrAt(int row, int col) { return session.terminal().screen().cells().at(row, col).attr; }

  SessionValues values = boardValues();
  test::TestPlatform tp;
  platform::Platform p = tp.platform();
  DoorSession session{p};
};

}  // namespace korva::door
