#include "manager/message_box.h"

#include "common/text_ops.h"
#include "manager/event_log.h"
#include "manager/keys.h"
#include "manager/manager_run.h"
#include "manager/screen.h"

namespace korva::manager {
namespace {

// 108 ticks of the PC timer (18.2 a second).
constexpr int64_t kMessagePauseMs = 108 * 65536LL * 1000 / 1193182;

}  // namespace

Ending showMessageBox(ManagerRun& m, const std::string& text, const std::string& line) {
  const std::string shade(52, '\xB0');
  for (int row = 10; row <= 14; ++row) writeAt(m, shade, row, 14, m.palette.messageBox);
  const std::string cut = text.substr(0, 44);
  std::string shown(22 - cut.size() / 2, ' ');
  shown += cut;
  shown.resize(44, ' ');
  writeAt(m, shown, 12, 18, m.palette.messageBox);

  drainKeys(m);
  // The pause lets a person read the box; a key ends it and stays unread.
  if (m.platform.display.attached()) {
    const OrEnd<int> key = waitKey(m, kMessagePauseMs);
    if (key.ended()) return key.end();
    m.run.pendingKey = *key;
  }
  const std::string told = line.empty() ? trim(text) : line;
  if (m.switches.event) logEventLine(m, told);
  m.run.failureLines.push_back(told);
  return {};
}

Ending waitForKey(ManagerRun& m, bool timeLimit) {
  drainKeys(m);
  writeAt(m, " Press any key to continue ", 23, 26, m.palette.pressKey);
  refreshScreen(m);
  // Nobody can answer under /EVENT or without a terminal.
  if (m.switches.event || !m.platform.display.attached()) return {};
  constexpr int64_t kLimitMs = 180 * 1000;
  for (;;) {
    const OrEnd<int> key = waitKey(m, kLimitMs);
    if (key.ended()) return key.end();
    if (timeLimit || *key != 0 || !m.platform.display.attached()) return {};
  }
}

}  // namespace korva::manager
