/*
 * Tests whether the records of KORVA.DAT lie as its header says and ends the run when they do not.
 * The test on an open handle is shared: the check made before a command's own open runs it on a
 * temporary handle. A fault and a failed read part ways by fileError, and both close the handle
 * before the message.
 */
#include "manager/database_refusal.h"

#include <algorithm>

#include "common/database_check.h"
#include "common/program_exit.h"
#include "common/transfer_database.h"
#include "manager/common_exit.h"
#include "manager/manager_run.h"

namespace korva::manager {

int groupingCheckWorkers(ManagerRun& m) {
  // 0 processors reported still gives 1 worker, and 12 give 8.
  return std::clamp(m.platform.system.usableProcessors(), 1, 8);
}

Ending refuseDamagedDatabase(ManagerRun& m, int handle, const DatabaseHeader& header) {
  if (!findGroupingFault(m.files, handle, header, groupingCheckWorkers(m))) return {};
  // findGroupingFault also returns true when it could not read the file; a code of 0 means that
  // the reading went well and the grouping itself is at fault.
  const int code = m.files.fileError;
  if (code == 0) return refuseGroupingFault(m, handle);
  m.files.closeFile(handle);
  return exitWithFileError(m, code, kDatabaseFile, "read");
}

RunEnd refuseGroupingFault(ManagerRun& m, int handle) {
  m.files.closeFile(handle);
  return exitWithMessage(m, kDamagedDatabase, kExitRefused);
}

Ending refuseDamagedDatabaseFile(ManagerRun& m) {
  const int handle = m.files.openFile(kDatabaseFile, platform::kRead, platform::kDenyNone);
  if (handle < 0) return {};
  DatabaseHeader header;
  if (readDatabaseHeader(m.files, handle, header) && header.valid()) {
    if (Ending end = refuseDamagedDatabase(m, handle, header)) return end;
  }
  // Reached only when no end was returned, as the refusal has closed the handle in that case.
  m.files.closeFile(handle);
  return {};
}

}  // namespace korva::manager
