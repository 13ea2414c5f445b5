// The terminal of a caller on node 1 as the node's console sees him: his
// facts on the status lines, the drop file the sysop's keys write back, a
// printer on port 1 and the caller log.
#pragma once

#include <string>

#include "door/io/terminal_fixture.h"

namespace korva::door {

class ConsoleTest : public TerminalTest {
 protected:
  static constexpr const char* kHostFile = "C:\\PCB\\NODE1\\PCBOARD.SYS";
  static constexpr const char* kCallerLog = "C:\\PCB\\MAIN\\CALLER1";

  ConsoleTest() {
    StatusFacts& s = setup.status;
    s.displayModeLetter = "G";
    s.userRecordDate = "(03-15-94)";
    s.conferenceNumber = 5;
    s.securityLevel = 20;
    s.timesOn = 7;
    s.highlight = 0x4E;
    setup.log.printerPort = 1;
    setup.log.path = kCallerLog;
    setup.dropFilePath = kHostFile;
    setup.dropFileImage = "-1 0 0 0 " + std::string(135, 'x');
    tp.files.addFile(kHostFile, setup.dropFileImage);
    tp.files.addDirectory("C:\\PCB\\MAIN");
    takeSetup();
  }
  std::string hostFile() { return tp.files.contents(kHostFile).value_or("<none>"); }
};

}  // namespace korva::door
