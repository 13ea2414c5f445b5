#include "common/program_exit.h"
#include "manager/manager.h"

namespace korva::manager {

void commonExit(Manager& m, int status) {
  m.files.deleteFile(kUpdateMarker);
  if (m.run.eventLogHandle >= 0) {
    m.files.closeFile(m.run.eventLogHandle);
    m.run.eventLogHandle = -1;
  }
  m.screen.clearWholeScreen();
  m.screen.setCursor(1, 1, 1);
  refreshScreen(m);
  m.platform.display.restore();
  throw ProgramExit{status};
}

void exitWithMessage(Manager& m, const std::string& message, int status) {
  showMessageBox(m, message);
  commonExit(m, status);
}

void exitWithFileError(Manager& m, int code, const std::string& file) {
  exitWithMessage(m, "Error " + intToText(code) + " : " + file);
}

void finishCommand(Manager& m, const std::string& eventText, const std::string& finishedAt) {
  if (m.switches.event) {
    logEventLine(m, eventText + finishedAt.substr(0, 5));
  } else {
    waitForKey(m, false);
  }
  commonExit(m);
}

}  // namespace korva::manager
