#include "manager/event_log.h"

#include "manager/manager.h"

namespace korva::manager {

void logEventLine(Manager& m, const std::string& text) {
  if (m.config.eventLogOff != 0) return;
  FileServices& files = m.files;
  if (m.run.eventLogHandle < 0) {
    m.run.eventLogHandle =
        files.openFile(m.host.callerLogPath, platform::kWrite, platform::kCompatibility);
    if (m.run.eventLogHandle < 0) return;
  }
  std::string line = "      " + text;
  line.resize(62, ' ');
  // The log is the host's: append at its current end, whatever was written
  // since the last line.
  files.seekFile(m.run.eventLogHandle, files.fileLength(m.run.eventLogHandle));
  files.writeBytes(m.run.eventLogHandle, line + "\r\n" + std::string(62, '*') + "\r\n");
}

void logEventNotice(Manager& m, const std::string& text) {
  logEventLine(m, text);
  if (m.host.callerLogPath.empty()) m.run.failureLines.push_back(text);
}

}  // namespace korva::manager
