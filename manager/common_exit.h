// Every way out of a run of the manager's screen commands is commonExit (or
// a helper that ends in it): it removes the update marker KORVA.DBM and puts
// the screen away, and its RunEnd goes back to main with the exit status.
#pragma once

#include <functional>
#include <string>

#include "common/file_failure.h"
#include "common/program_exit.h"
#include "manager/run_end.h"

namespace korva::manager {

struct ManagerRun;

// Runs `run` (the manager's start-up and its command) and returns the exit
// status its end gave. A failure that nothing in the run expected (an
// exception from this thread or a worker's) ends it as every failure ends:
// its message, status 1, and for a command that works on the database
// commonExit (KORVA.DBM removed, the screen put away; a work file is removed
// as the failure unwinds through the rewrite).
int runToEnd(ManagerRun& m, const std::function<RunEnd()>& run);

// The end of the run with status 128 + n once stop signal n has come
// (SIGHUP, SIGTERM, SIGINT), through commonExit; nothing while none has.
// Every wait for a key and every loop of the file work asks, so a run stops
// within moments wherever it is: at a question, or in a rewrite, which then
// abandons its work file.
Ending stopIfAsked(ManagerRun& m);

// Deletes KORVA.DBM when this run made it, clears the screen, shows the
// cursor, writes the run's failure lines to standard error and returns the
// end with `status`. Nothing of the run writes to the screen after it.
RunEnd commonExit(ManagerRun& m, int status = kExitDone);
// showMessageBox(message, line), then commonExit(status).
RunEnd exitWithMessage(ManagerRun& m, const std::string& message, int status = kExitFailed,
                       const std::string& line = "");
// "Error " + code + " : " + file in the box, the failure's line with its
// reason and full path for the log and standard error, then commonExit:
// kExitBusy when the code is 86 (the other program holds the file), else
// kExitFailed.
RunEnd exitWithFileError(ManagerRun& m, const FileFailure& failure);
RunEnd exitWithFileError(ManagerRun& m, int code, const std::string& file,
                         const char* action = "open");
// The end of a finished command: under /EVENT the caller-log line
// `eventText` + the hours and minutes of `finishedAt` (HH:MM:SS), else a
// wait for a key; then commonExit.
RunEnd finishCommand(ManagerRun& m, const std::string& eventText, const std::string& finishedAt);

}  // namespace korva::manager
