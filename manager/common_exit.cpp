#include "manager/common_exit.h"

#include "common/program_exit.h"
#include "common/text_ops.h"
#include "common/transfer_database.h"
#include "common/unexpected_failure.h"
#include "manager/event_log.h"
#include "manager/failure_lines.h"
#include "manager/manager_run.h"
#include "manager/message_box.h"
#include "manager/plain_commands.h"
#include "manager/screen.h"

namespace korva::manager {

RunEnd commonExit(ManagerRun& m, int status) {
  m.run.exiting = true;
  // A run that ends before it made the marker (a second kvdbm refused, a
  // configuration refused) must not take away the marker of a run that works.
  if (m.run.markerCreated) m.files.deleteFile(kUpdateMarker);
  if (m.run.eventLogHandle >= 0) {
    m.files.closeFile(m.run.eventLogHandle);
    m.run.eventLogHandle = -1;
  }
  m.screen.clearWholeScreen();
  m.screen.setCursor(1, 1, kCursorShown);
  refreshScreen(m);
  m.platform.display.restore();
  for (const std::string& line : m.run.failureLines)
    m.platform.system.reportFailure("kvdbm: " + line);
  return {status};
}

namespace {

// What is left of the end when the end itself failed: the marker goes, the
// terminal is put back and the reason is told. Each step on its own, since
// any of them may fail again.
void endWithWhatIsLeft(ManagerRun& m, const std::string& why) {
  auto attempt = [](auto step) {
    try {
      step();
    } catch (...) {
    }
  };
  if (m.run.markerCreated) attempt([&] { m.files.deleteFile(kUpdateMarker); });
  attempt([&] { m.platform.display.restore(); });
  attempt([&] { m.platform.system.reportFailure("kvdbm: " + why); });
}

}  // namespace

int runToEnd(ManagerRun& m, const std::function<RunEnd()>& run) {
  std::string why;
  try {
    return run().status;
  } catch (...) {
    why = unexpectedFailureText(std::current_exception());
  }
  if (!m.run.exiting) {
    try {
      if (m.switches.plain.command != PlainCommand::kNone)
        return endPlainCommand(m, kExitFailed, why).status;
      return exitWithMessage(m, why, kExitFailed).status;
    } catch (...) {
    }
  }
  endWithWhatIsLeft(m, why);
  return kExitFailed;
}

Ending stopIfAsked(ManagerRun& m) {
  if (m.run.exiting || m.stopSignals == nullptr) return {};
  const int signal = m.stopSignals->pending();
  if (signal == 0) return {};
  m.run.exiting = true;  // the lines below write nothing to the screen
  const std::string why = "Ended by signal " + intToText(signal);
  if (m.switches.event) logEventLine(m, why);
  m.run.failureLines.push_back(why);
  return commonExit(m, signalExitStatus(signal));
}

RunEnd exitWithMessage(ManagerRun& m, const std::string& message, int status,
                       const std::string& line) {
  // A stop signal in the box's pause ends the run as the signal ends it.
  if (Ending end = showMessageBox(m, message, line)) return *end;
  return commonExit(m, status);
}

RunEnd exitWithFileError(ManagerRun& m, const FileFailure& failure) {
  return exitWithMessage(m, failure.message(),
                         failure.code == platform::kSharingViolation ? kExitBusy : kExitFailed,
                         fileFailureLine(m, failure));
}

RunEnd exitWithFileError(ManagerRun& m, int code, const std::string& file, const char* action) {
  return exitWithFileError(m, FileFailure{code, file, action});
}

RunEnd finishCommand(ManagerRun& m, const std::string& eventText, const std::string& finishedAt) {
  if (m.switches.event) {
    logEventLine(m, eventText + finishedAt.substr(0, 5));
  } else if (Ending end = waitForKey(m, false)) {
    return *end;
  }
  return commonExit(m);
}

}  // namespace korva::manager
