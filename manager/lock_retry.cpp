/*
 * Alternates a countdown with an attempt to open the database until it opens, a key is pressed,
 * another kind of error appears or ten attempts are used up. Stop requests are checked after each
 * pause.
 */
#include "manager/lock_retry.h"

#include "common/text_ops.h"
#include "common/transfer_database.h"
#include "common/waits.h"
#include "manager/common_exit.h"
#include "manager/keys.h"
#include "manager/manager_run.h"
#include "manager/screen.h"

namespace korva::manager {

OrEnd<int> lockRetry(ManagerRun& m) {
  for (int attempt = 1; attempt <= 10; ++attempt) {
    writeAt(m, "Attempt #" + intToText(attempt) + " of 10 to lock KORVA.DAT", 21, 40,
            m.palette.label);
    writeAt(m, "Pausing 9 secs (Press a key to abort)", 22, 40, m.palette.label);
    // Counting 9 to 0 makes ten pauses of one second; with the one after a failed open, ten
    // attempts take about 110 seconds.
    for (int k = 9; k >= 0; --k) {
      writeAt(m, intToText(k), 22, 48, m.palette.label);
      refreshScreen(m);
      pauseSeconds(m.platform, 1);
      if (Ending stopped = stopIfAsked(m)) return *stopped;
      if (nextKey(m) != 0) {
        m.files.fileError = platform::kSharingViolation;
        return -1;
      }
    }
    const int handle =
        m.files.openFile(kDatabaseFile, platform::kReadWrite, platform::kCompatibility);
    if (handle >= 0) {
      // 38 blanks cover the longer prompt, which has 37 characters.
      writeAt(m, std::string(38, ' '), 21, 40, m.palette.frame);
      writeAt(m, std::string(38, ' '), 22, 40, m.palette.frame);
      refreshScreen(m);
      return handle;
    }
    // Only a door holding the file is worth waiting for.
    if (m.files.fileError != platform::kSharingViolation) return -1;
    pauseSeconds(m.platform, 1);
    if (Ending stopped = stopIfAsked(m)) return *stopped;
  }
  m.files.fileError = platform::kSharingViolation;
  return -1;
}

}  // namespace korva::manager
