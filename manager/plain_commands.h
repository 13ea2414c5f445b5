// The commands that only read: /EXPORT:JSON, /EXPORT:CSV, /CHECK and /DEAD:N.
// They are plain Linux commands for the sysop's shell, cron and web pages:
// they print to standard output, need no terminal and change nothing (no
// KORVA.DBM, no screen, no caller log), and open KORVA.DAT as the door does,
// read-only and denying nothing. Each returns the run's end with its status;
// a failure leaves one line through System::reportFailure.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "common/transfer_database.h"
#include "manager/run_end.h"

namespace korva::manager {

struct ManagerRun;

// Runs the plain command of m.switches.plain, writing to `out`.
RunEnd runPlainCommand(ManagerRun& m, std::ostream& out);

// Ends a plain command: `line` (prefixed "kvdbm: ") to whoever started the
// program, and the end with `status`. Nothing of the manager's own end runs:
// there is no marker or screen to take away.
RunEnd endPlainCommand(ManagerRun& m, int status, const std::string& line);

// The signal that asked the run to stop (SIGTERM, SIGINT, SIGHUP), or 0.
int pendingStop(const ManagerRun& m);
// Ends a plain command that a signal stopped: "Ended by signal N" and
// status 128 + N.
RunEnd endStoppedCommand(ManagerRun& m, int signal);

// Ends a plain command whose `out` failed, as its stream tells why: a stop
// signal ends it as endStoppedCommand does; a reader that went away (the
// sysop's `| head`) ends it quietly, with status 0, as other commands of a
// pipeline end; any other failure is "<what> could not be written to standard
// output" with the system's reason, and status 1.
RunEnd endUnwrittenOutput(ManagerRun& m, const std::ostream& out, const std::string& what);

// The database open to read, and its header.
struct OpenedDatabase {
  int handle = -1;
  DatabaseHeader header;
};
// Opens KORVA.DAT as the door does and reads its header. Ends the command
// when the file is missing or empty, held by a manager run, unreadable, or
// (when `trusted`) of a refused version or with records outside their letter
// classes.
OrEnd<OpenedDatabase> openDatabaseToRead(ManagerRun& m, bool trusted);

// Each command; they return the run's end.
RunEnd runExport(ManagerRun& m, std::ostream& out, bool json);
RunEnd runCheck(ManagerRun& m, std::ostream& out);
RunEnd runDeadFiles(ManagerRun& m, std::ostream& out, int32_t days);

}  // namespace korva::manager
