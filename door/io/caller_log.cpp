// logLine: notable events to the host's caller log, with a printer copy.
// Log lines are six blanks and the text, cut or padded to 62 characters.
#include "door/io/local_console.h"

namespace korva::door {

namespace {

constexpr size_t kLogLineWidth = 62;

// The log is opened on first use and stays open for the run; false when it
// cannot be opened.
bool openCallerLog(Door& door) {
  ConsoleState& console = door.console;
  if (console.callerLogOpen) return true;
  int handle = door.files.openFile(door.session.callerLogPath, 2, 4);
  if (handle < 0) return false;
  door.files.seekFile(handle, door.files.fileLength(handle));
  console.callerLogHandle = handle;
  console.callerLogOpen = true;
  return true;
}

void printCopy(Door& door, const std::string& line) {
  platform::Printer& printer = door.platform.printer;
  const int port = door.session.printerPort;
  if (!printer.ready(port)) return;
  for (char ch : line) printer.printChar(port, ch);
}

}  // namespace

void logLine(Door& door) {
  Session& session = door.session;
  if (session.utilityMode) return;
  std::string line = "      " + door.out.outText;
  line.resize(kLogLineWidth, ' ');
  line += "\r\n";
  // The caller may still be about to test the error of its own last file
  // operation; the log's are not reported.
  const int callersError = door.files.fileError;
  if (!session.noCallerLogOption) {
    if (!openCallerLog(door)) {
      door.files.fileError = callersError;
      return;
    }
    door.files.writeBytes(door.console.callerLogHandle, line);
  }
  door.files.fileError = callersError;
  if (session.printerOn != 0) printCopy(door, line);
}

}  // namespace korva::door
