/*
 * Picks and runs the read-only command of the command line and gives the commands their shared
 * beginning and endings. openDatabaseToRead returns an open handle with the header, or an end that
 * the command passes on. The endings for a signal and for failed output come down to
 * endPlainCommand, which reports at most one line and turns the status into the run's end.
 */
#include "manager/plain_commands.h"

#include <ostream>

#include "common/database_check.h"
#include "common/program_exit.h"
#include "common/text_ops.h"
#include "common/transfer_database.h"
#include "manager/database_refusal.h"
#include "manager/failure_lines.h"
#include "manager/manager_run.h"
#include "manager/switches.h"
#include "platform/stoppable_output.h"

namespace korva::manager {

// An empty line ends the command without a report, as when the reader of a pipe has gone.
RunEnd endPlainCommand(ManagerRun& m, int status, const std::string& line) {
  if (!line.empty()) m.platform.system.reportFailure("kvdbm: " + line);
  return {status};
}

int pendingStop(const ManagerRun& m) {
  return m.stopSignals != nullptr ? m.stopSignals->pending() : 0;
}

RunEnd endStoppedCommand(ManagerRun& m, int signal) {
  return endPlainCommand(m, signalExitStatus(signal), "Ended by signal " + intToText(signal));
}

RunEnd endUnwrittenOutput(ManagerRun& m, const std::ostream& out, const std::string& what) {
  std::string reason;
  const platform::StoppableOutput::Fault fault = platform::outputFault(out, reason);
  // Tested before the signal: when the reader is gone the command ends quietly with kExitDone even
  // if a stop signal is pending too.
  if (fault == platform::StoppableOutput::Fault::kReaderGone)
    return endPlainCommand(m, kExitDone, "");
  if (const int signal = pendingStop(m)) return endStoppedCommand(m, signal);
  return endPlainCommand(m, kExitFailed,
                         what + " could not be written to standard output" +
                             (reason.empty() ? std::string() : " (" + reason + ")"));
}

OrEnd<OpenedDatabase> openDatabaseToRead(ManagerRun& m, bool trusted) {
  FileServices& files = m.files;
  OpenedDatabase opened;
  const int handle = opened.handle =
      files.openFile(kDatabaseFile, platform::kRead, platform::kDenyNone);
  if (handle < 0) {
    if (files.fileError == platform::kFileNotFound) {
      return endPlainCommand(m, kExitFailed,
                             notFoundLine(m, "KORVA.DAT not found.   Create with KVDBM."));
    }
    if (files.fileError == platform::kSharingViolation) {
      return endPlainCommand(m, kExitBusy,
                             "The database is being updated.  Try again in a few minutes.");
    }
    return endPlainCommand(m, kExitFailed,
                           fileFailureLine(m, {files.fileError, kDatabaseFile, "open"}));
  }
  // Closes the database on each failure after the open. The callers build their line, fileError
  // included, before this runs, so the close cannot change the code they report.
  auto fail = [&](int status, const std::string& line) {
    files.closeFile(handle);
    return endPlainCommand(m, status, line);
  };
  DatabaseHeader& header = opened.header;
  // A file of length 0 is treated as a missing one, with the same message, before a header read
  // could fail on it.
  if (files.fileLength(handle) == 0)
    return fail(kExitFailed, notFoundLine(m, "KORVA.DAT not found.   Create with KVDBM."));
  if (!readDatabaseHeader(files, handle, header))
    return fail(kExitFailed, fileFailureLine(m, {files.fileError, kDatabaseFile, "read"}));
  // Without `trusted` the caller gets the header unchecked, whatever its version, and must not
  // rely on the records' grouping.
  if (!trusted) return opened;
  if (!header.valid()) return fail(kExitRefused, "KORVA.DAT is from OLD BETA - Contact VESK.");
  // A result here means either a damaged grouping or a read that failed during the check;
  // fileError tells them apart, and so decides between kExitFailed and kExitRefused.
  if (auto fault = findGroupingFault(files, handle, header, groupingCheckWorkers(m))) {
    if (files.fileError != 0)
      return fail(kExitFailed, fileFailureLine(m, {files.fileError, kDatabaseFile, "read"}));
    return fail(kExitRefused, std::string(kDamagedDatabase) + " (" + problemLine(*fault) + ")");
  }
  return opened;
}

RunEnd runPlainCommand(ManagerRun& m, std::ostream& out) {
  const PlainSwitches& plain = m.switches.plain;
  switch (plain.command) {
    case PlainCommand::kExportJson:
      return runExport(m, out, true);
    case PlainCommand::kExportCsv:
      return runExport(m, out, false);
    case PlainCommand::kCheck:
      return runCheck(m, out);
    case PlainCommand::kDead:
      return runDeadFiles(m, out, plain.days);
    // Neither value names a command to run, so both leave the switch and end with the usage status
    // and the text in plain.error.
    case PlainCommand::kMistyped:
    case PlainCommand::kNone:
      break;
  }
  return endPlainCommand(m, kExitUsage, plain.error);
}

}  // namespace korva::manager
