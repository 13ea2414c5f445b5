// /CHECK: every way KORVA.DAT breaks its format's rules, one line each.
#include <ostream>

#include "common/database_check.h"
#include "common/program_exit.h"
#include "common/safe_text.h"
#include "common/text_ops.h"
#include "common/transfer_database.h"
#include "manager/failure_lines.h"
#include "manager/manager_run.h"
#include "manager/plain_commands.h"
#include "platform/link_utf8.h"

namespace korva::manager {

// Problems are printed while checkDatabase is still walking the records, so lines already shown
// stay even when the walk later fails. The totals come from the returned summary, and each way out
// after the open passes its status through endPlainCommand.
RunEnd runCheck(ManagerRun& m, std::ostream& out) {
  const OrEnd<OpenedDatabase> opened = openDatabaseToRead(m, false);
  if (opened.ended()) return opened.end();
  const int handle = opened->handle;
  // Names are another program's bytes: no control code of theirs reaches
  // the sysop's terminal.
  const CheckSummary summary = checkDatabase(m.files, handle, [&](const DatabaseProblem& p) {
    out << platform::cp437ToUtf8(printableText(problemLine(p))) << '\n';
  });
  // Taken before closeFile, since fileError belongs to the latest file operation and the failure
  // line needs the error of the read.
  const int readError = m.files.fileError;
  m.files.closeFile(handle);
  out.flush();
  // An incomplete walk ends here, before the totals: counts from part of the file could pass for a
  // verdict on the whole.
  if (summary.readFailed)
    return endPlainCommand(m, kExitFailed, fileFailureLine(m, {readError, kDatabaseFile, "read"}));
  const std::string counted = "KORVA.DAT: " + intToText(summary.records) + " records, ";
  // Not damage: what the next rewrite does by itself.
  if (summary.toUpgrade > 0) {
    // The upgrade notes leave the status alone: a database with 3 such names and no problems still
    // prints "no problems found" and ends with kExitDone.
    out << "to be upgraded: " << summary.toUpgrade
        << (summary.toUpgrade == 1 ? " name that begins" : " names that begin")
        << " with a lower-case letter in class '[', as an older kvdbm filed them; the next "
           "/UPDATE or /PURGE moves them into their letter classes\n";
  }
  if (summary.caseTwins > 0) {
    out << "to be upgraded: " << summary.caseTwins
        << (summary.caseTwins == 1 ? " record repeats a name" : " records repeat a name")
        << " in another case within its class, as an older kvdbm kept them apart; the next "
           "/UPDATE or /PURGE merges each into the first\n";
  }
  if (summary.problems == 0) {
    out << counted << "no problems found\n";
    out.flush();
    // The stream is tested after the flush, when a full disk or closed pipe has shown itself; a
    // lost report must not end as a success.
    return endPlainCommand(m, out ? kExitDone : kExitFailed,
                           out ? "" : "the report could not be written to standard output");
  }
  // The total goes to endPlainCommand instead of `out`, and even one problem makes the status
  // kExitFailed.
  return endPlainCommand(m, kExitFailed,
                         counted + intToText(summary.problems) +
                             (summary.problems == 1 ? " problem found" : " problems found"));
}

}  // namespace korva::manager
