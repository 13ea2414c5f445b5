#include "manager/database_refusal.h"

#include <algorithm>

#include "common/database_check.h"
#include "common/program_exit.h"
#include "common/transfer_database.h"
#include "manager/common_exit.h"
#include "manager/manager.h"

namespace korva::manager {

int groupingCheckWorkers(Manager& m) {
  return std::clamp(m.platform.system.usableProcessors(), 1, 8);
}

void refuseDamagedDatabase(Manager& m, int handle, const DatabaseHeader& header) {
  if (!findGroupingFault(m.files, handle, header, groupingCheckWorkers(m))) return;
  const int code = m.files.fileError;
  if (code == 0) refuseGroupingFault(m, handle);
  m.files.closeFile(handle);
  exitWithFileError(m, code, kDatabaseFile, "read");
}

void refuseGroupingFault(Manager& m, int handle) {
  m.files.closeFile(handle);
  exitWithMessage(m, kDamagedDatabase, kExitRefused);
}

void refuseDamagedDatabaseFile(Manager& m) {
  const int handle = m.files.openFile(kDatabaseFile, platform::kRead, platform::kDenyNone);
  if (handle < 0) return;
  DatabaseHeader header;
  if (readDatabaseHeader(m.files, handle, header) && header.valid())
    refuseDamagedDatabase(m, handle, header);
  m.files.closeFile(handle);
}

}  // namespace korva::manager
