// A manager on test doubles, with helpers to read what its screen showed and
// to run operations that end the program.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "common/program_exit.h"
#include "common/text_ops.h"
#include "manager/manager_run.h"
#include "manager/run_end.h"
#include "support/fake_stop_signals.h"
#include "support/test_platform.h"

namespace korva::test {

// Keeps every screen shown, so a test can read a message box that commonExit
// has cleared away since.
class RecordingDisplay : public FakeDisplay {
 public:
  void show(const platform::ScreenCells& screen) override {
    FakeDisplay::show(screen);
    history.push_back(screen);
  }
  std::vector<platform::ScreenCells> history;
};

inline std::string cellsText(const platform::ScreenCells& s, int row, int col, int length) {
  std::string out;
  for (int i = 0; i < length; ++i) out += static_cast<char>(s.at(row, col + i).ch);
  return out;
}

class ManagerTest : public ::testing::Test {
 protected:
  std::string screenText(int row, int col, int length) const {
    return cellsText(display.shown, row, col, length);
  }
  int attrAt(int row, int col) const { return display.shown.at(row, col).attr; }

  // The text of the last message box shown, trimmed; "" when none was.
  std::string lastMessage() const {
    for (auto it = display.history.rbegin(); it != display.history.rend(); ++it) {
      if (cellsText(*it, 10, 14, 1) == "\xB0" && cellsText(*it, 14, 65, 1) == "\xB0") {
        return trim(cellsText(*it, 12, 18, 44));
      }
    }
    return "";
  }

  // True when `op` ended the run (it returned the end commonExit gave).
  template <typename Op>
  bool endsProgram(Op op) {
    return exitStatus(op) >= 0;
  }
  // The exit status `op` ended the run with; -1 when it went on. `op`
  // returns what the step it runs returns: a RunEnd, an Ending or an OrEnd.
  template <typename Op>
  int exitStatus(Op op) {
    const auto result = op();
    using Result = std::remove_const_t<decltype(result)>;
    if constexpr (std::is_same_v<Result, manager::RunEnd>) {
      return result.status;
    } else if constexpr (std::is_same_v<Result, manager::Ending>) {
      return result ? (*result).status : -1;
    } else {
      return result.ended() ? result.end().status : -1;
    }
  }

  TestPlatform tp;
  RecordingDisplay display;
  platform::Platform platform{tp.files, tp.clock,   display,   tp.keyboard,
                              tp.link,  tp.printer, tp.system, tp.waiter};
  FakeStopSignals stops;
  manager::ManagerRun manager{platform, &stops};
};

}  // namespace korva::test
