#include "manager/event_log.h"

#include "manager/manager_run.h"

namespace korva::manager {

void logEventLine(ManagerRun& m, const std::string& text) {
  if (m.config.eventLogOff != 0) return;
  FileServices& files = m.files;
  if (m.run.eventLogHandle < 0) {
    m.run.eventLogHandle =
        files.openFile(m.host.callerLogPath, platform::kWrite, platform::kCompatibility);
    if (m.run.eventLogHandle < 0) return;
  }
  // A text longer than a line (a full path, a reason) goes on over the next
  // lines rather than being cut; the row of asterisks ends the entry.
  constexpr size_t kIndent = 6;
  constexpr size_t kWidth = 62;
  std::string entry;
  size_t at = 0;
  do {
    std::string line = std::string(kIndent, ' ') + text.substr(at, kWidth - kIndent);
    line.resize(kWidth, ' ');
    entry += line + "\r\n";
    at += kWidth - kIndent;
  } while (at < text.size());
  // The log is the host's: append at its current end, whatever was written
  // since the last line.
  files.seekFile(m.run.eventLogHandle, files.fileLength(m.run.eventLogHandle));
  files.writeBytes(m.run.eventLogHandle, entry + std::string(kWidth, '*') + "\r\n");
}

void logEventNotice(ManagerRun& m, const std::string& text) {
  logEventLine(m, text);
  if (m.host.callerLogPath.empty()) m.run.failureLines.push_back(text);
}

}  // namespace korva::manager
