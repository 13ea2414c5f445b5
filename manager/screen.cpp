/*
 * Numbers, command titles and the board's title are all drawn through writeAt with an attribute
 * from the palette. None of these writers refreshes; that is left to the caller.
 */
#include "manager/screen.h"

#include "common/text_ops.h"
#include "manager/manager_run.h"

namespace korva::manager {

void writeAt(ManagerRun& m, const std::string& text, int row, int col, int attr) {
  m.screen.writeScreen(text, row, col, attr);
}

void refreshScreen(ManagerRun& m) { m.screen.refresh(); }

void showNumber(ManagerRun& m, int64_t n, int row, int col, size_t width) {
  writeAt(m, padRight(intToText(n), width), row, col, m.palette.value);
}

void showCommandTitle(ManagerRun& m, const std::string& title, int col) {
  writeAt(m, title, 1, col, m.palette.frame);
}

std::string boardTitleLine(const ManagerRun& m) {
  std::string name = m.host.hostBoardName;
  if (m.host.hostNodeNumber > 0) name += " - Node " + intToText(m.host.hostNodeNumber);
  name = name.substr(0, 71);
  // The name is at most 71 long here, so half of it is at most 35 and the unsigned subtraction
  // cannot wrap. An 11-character name gets 30 blanks before it.
  std::string line(35 - name.size() / 2, ' ');
  line += name;
  line.resize(71, ' ');
  return line;
}

void showBoardTitle(ManagerRun& m) { writeAt(m, boardTitleLine(m), 3, 5, m.palette.boardTitle); }

}  // namespace korva::manager
