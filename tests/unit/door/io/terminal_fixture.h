// The caller's terminal on the test doubles, as the builder's caller sees it.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "door/io/caller_terminal.h"
#include "support/door_builder.h"
#include "support/test_platform.h"

namespace korva::door {

class TerminalTest : public ::testing::Test {
 protected:
  explicit TerminalTest(const CallerSetup& caller = remoteCaller()) : setup(caller) {
    tp.files.addDirectory("C:\\PCB\\NODE1");
    tp.link.isOpen = true;
    tp.clock.setTime(12, 0, 0);
    terminal.setUp(setup);
    terminal.startClock(60);
  }

  // After a change of `setup`.
  void takeSetup() { terminal.setUp(setup); }

  std::string sent() { return tp.link.takeSent(); }

  // Runs `f`; true when it met an end of the run, which `ends` then holds.
  template <typename F>
  bool endsRun(F f) {
    try {
      f();
    } catch (const RunEnded& end) {
      ends.ended = end.how;
      ends.status = end.status;
      return true;
    }
    return false;
  }

  // The characters of a local screen row, columns from..to.
  std::string screenText(int row, int from = 1, int to = 80) const {
    std::string text;
    for (int col = from; col <= to; ++col)
      text += static_cast<char>(terminal.screen().cells().at(row, col).ch);
    return text;
  }
  int attrAt(int row, int col) const { return terminal.screen().cells().at(row, col).attr; }
  int32_t secondsNow() {
    return tp.clock.now().hour * 3600 + tp.clock.now().minute * 60 + tp.clock.now().second;
  }

  CallerSetup setup;
  test::TestPlatform tp;
  platform::Platform p = tp.platform();
  struct {
    std::optional<RunEnd> ended;
    int status = -1;
  } ends;
  CallerTerminal terminal{p};
};

}  // namespace korva::door
