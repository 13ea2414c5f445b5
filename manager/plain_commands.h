// The commands that only read: /EXPORT:JSON, /EXPORT:CSV, /CHECK and /DEAD:N.
// They are plain Linux commands for the sysop's shell, cron and web pages:
// they print to standard output, need no terminal and change nothing (no
// KORVA.DBM, no screen, no caller log), and open KORVA.DAT as the door does,
// read-only and denying nothing. Each ends the program (throws ProgramExit)
// with its status; a failure leaves one line through System::reportFailure.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace korva {
struct DatabaseHeader;
}

namespace korva::manager {

struct Manager;

// Runs the plain command of m.switches.plain, writing to `out`.
[[noreturn]] void runPlainCommand(Manager& m, std::ostream& out);

// Ends a plain command: `line` (prefixed "kvdbm: ") to whoever started the
// program, then ProgramExit with `status`. Nothing of the manager's own end
// runs: there is no marker or screen to take away.
[[noreturn]] void endPlainCommand(Manager& m, int status, const std::string& line);

// The signal that asked the run to stop (SIGTERM, SIGINT, SIGHUP), or 0.
int pendingStop(const Manager& m);
// Ends a plain command that a signal stopped: "Ended by signal N" and
// status 128 + N.
[[noreturn]] void endStoppedCommand(Manager& m, int signal);

// Ends a plain command whose `out` failed, as its stream tells why: a stop
// signal ends it as endStoppedCommand does; a reader that went away (the
// sysop's `| head`) ends it quietly, with status 0, as other commands of a
// pipeline end; any other failure is "<what> could not be written to standard
// output" with the system's reason, and status 1.
[[noreturn]] void endUnwrittenOutput(Manager& m, const std::ostream& out, const std::string& what);

// Opens KORVA.DAT as the door does and reads its header. Ends the command
// when the file is missing or empty, held by a manager run, unreadable, or
// (when `trusted`) of a refused version or with records outside their letter
// classes.
int openDatabaseToRead(Manager& m, DatabaseHeader& header, bool trusted);

// Each command; they end the program.
[[noreturn]] void runExport(Manager& m, std::ostream& out, bool json);
[[noreturn]] void runCheck(Manager& m, std::ostream& out);
[[noreturn]] void runDeadFiles(Manager& m, std::ostream& out, int32_t days);

}  // namespace korva::manager
