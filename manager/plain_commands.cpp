#include "manager/plain_commands.h"

#include <ostream>

#include "common/database_check.h"
#include "common/program_exit.h"
#include "common/text_ops.h"
#include "common/transfer_database.h"
#include "manager/database_refusal.h"
#include "manager/failure_lines.h"
#include "manager/manager.h"
#include "manager/switches.h"
#include "platform/stoppable_output.h"

namespace korva::manager {

void endPlainCommand(Manager& m, int status, const std::string& line) {
  if (!line.empty()) m.platform.system.reportFailure("kvdbm: " + line);
  throw ProgramExit{status};
}

int pendingStop(const Manager& m) {
  return m.stopSignals != nullptr ? m.stopSignals->pending() : 0;
}

void endStoppedCommand(Manager& m, int signal) {
  endPlainCommand(m, signalExitStatus(signal), "Ended by signal " + intToText(signal));
}

void endUnwrittenOutput(Manager& m, const std::ostream& out, const std::string& what) {
  std::string reason;
  const platform::StoppableOutput::Fault fault = platform::outputFault(out, reason);
  if (fault == platform::StoppableOutput::Fault::kReaderGone) endPlainCommand(m, kExitDone, "");
  if (const int signal = pendingStop(m)) endStoppedCommand(m, signal);
  endPlainCommand(m, kExitFailed,
                  what + " could not be written to standard output" +
                      (reason.empty() ? std::string() : " (" + reason + ")"));
}

int openDatabaseToRead(Manager& m, DatabaseHeader& header, bool trusted) {
  FileServices& files = m.files;
  const int handle = files.openFile(kDatabaseFile, platform::kRead, platform::kDenyNone);
  if (handle < 0) {
    if (files.fileError == platform::kFileNotFound)
      endPlainCommand(m, kExitFailed, notFoundLine(m, "KORVA.DAT not found.   Create with KVDBM."));
    if (files.fileError == platform::kSharingViolation) {
      endPlainCommand(m, kExitBusy, "The database is being updated.  Try again in a few minutes.");
    }
    endPlainCommand(m, kExitFailed, fileFailureLine(m, {files.fileError, kDatabaseFile, "open"}));
  }
  auto fail = [&](int status, const std::string& line) {
    files.closeFile(handle);
    endPlainCommand(m, status, line);
  };
  if (files.fileLength(handle) == 0)
    fail(kExitFailed, notFoundLine(m, "KORVA.DAT not found.   Create with KVDBM."));
  if (!readDatabaseHeader(files, handle, header))
    fail(kExitFailed, fileFailureLine(m, {files.fileError, kDatabaseFile, "read"}));
  if (!trusted) return handle;
  if (!header.valid()) fail(kExitRefused, "KORVA.DAT is from OLD BETA - Contact VESK.");
  if (auto fault = findGroupingFault(files, handle, header, groupingCheckWorkers(m))) {
    if (files.fileError != 0)
      fail(kExitFailed, fileFailureLine(m, {files.fileError, kDatabaseFile, "read"}));
    fail(kExitRefused, std::string(kDamagedDatabase) + " (" + problemLine(*fault) + ")");
  }
  return handle;
}

void runPlainCommand(Manager& m, std::ostream& out) {
  const PlainSwitches& plain = m.switches.plain;
  switch (plain.command) {
    case PlainCommand::kExportJson:
      runExport(m, out, true);
    case PlainCommand::kExportCsv:
      runExport(m, out, false);
    case PlainCommand::kCheck:
      runCheck(m, out);
    case PlainCommand::kDead:
      runDeadFiles(m, out, plain.days);
    case PlainCommand::kMistyped:
    case PlainCommand::kNone:
      break;
  }
  endPlainCommand(m, kExitUsage, plain.error);
}

}  // namespace korva::manager
