/*
 * Reads keys from one pending slot before the keyboard, so a key kept during an earlier pause is
 * neither lost nor overtaken.
 */
#include "manager/keys.h"

#include <algorithm>

#include "manager/common_exit.h"
#include "manager/manager_run.h"
#include "manager/screen.h"

namespace korva::manager {

int nextKey(ManagerRun& m) {
  if (m.run.pendingKey != 0) {
    const int key = m.run.pendingKey;
    m.run.pendingKey = 0;
    return key;
  }
  return m.platform.keyboard.readKey();
}

void drainKeys(ManagerRun& m) {
  m.run.pendingKey = 0;
  m.platform.keyboard.flush();
}

OrEnd<int> waitKey(ManagerRun& m, int64_t timeoutMs) {
  refreshScreen(m);
  const int64_t end = m.platform.clock.monotonicMs() + timeoutMs;
  for (;;) {
    if (Ending stopped = stopIfAsked(m)) return *stopped;
    // Looked for before the time check, so a key already there is taken even with a timeout of 0.
    if (const int key = nextKey(m); key != 0) return key;
    const int64_t left = end - m.platform.clock.monotonicMs();
    if (left <= 0) return 0;
    m.platform.waiter.waitForInput(static_cast<int>(std::min<int64_t>(left, 1000)));
  }
}

}  // namespace korva::manager
