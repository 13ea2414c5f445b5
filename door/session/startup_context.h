// What start-up works with: the platform, the door's file services and the
// caller's terminal. A file start-up cannot read ends the run (a RunEnded
// up to the session).
#pragma once

#include "common/file_services.h"
#include "door/io/caller_terminal.h"
#include "door/io/run_end.h"
#include "platform/platform.h"

namespace korva::door {

struct StartupContext {
  platform::Platform& platform;
  FileServices& files;
  CallerTerminal& terminal;
};

// Shows the file error line for `path` and ends the run as failed; `more`
// is said after it on standard error.
[[noreturn]] inline void failOnFile(StartupContext& start, const std::string& path,
                                    const std::string& more = "") {
  start.terminal.reportFileError(path, start.files.fileError, more);
  endRun(RunEnd::kFailed, kExitFailed);
}

}  // namespace korva::door
