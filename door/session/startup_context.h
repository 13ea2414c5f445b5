// What start-up works with: the platform, the door's file services, the
// caller's terminal and the session's ends (a file start-up cannot read ends
// the run).
#pragma once

#include "common/file_services.h"
#include "door/io/caller_terminal.h"
#include "door/io/session_ends.h"
#include "platform/platform.h"

namespace korva::door {

struct StartupContext {
  platform::Platform& platform;
  FileServices& files;
  CallerTerminal& terminal;
  SessionEnds& ends;
};

// Shows the file error line for `path` and ends the run as failed; `more`
// is said after it on standard error.
[[noreturn]] inline void failOnFile(StartupContext& start, const std::string& path,
                                    const std::string& more = "") {
  start.terminal.reportFileError(path, start.files.fileError, more);
  start.ends.fail(kExitFailed);
}

}  // namespace korva::door
