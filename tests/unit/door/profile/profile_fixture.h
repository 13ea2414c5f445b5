// The profile commands on the builder's board, with a download area, the
// host's lists, KORVA.DAT and a remote caller without colour whose output
// is read back from the link.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/database_fixture.h"
#include "common/program_exit.h"
#include "common/transfer_database.h"
#include "door/profile/profile_commands.h"
#include "support/door_builder.h"
#include "support/test_platform.h"

namespace korva::door {

class ProfileFixture : public ::testing::Test {
 protected:
  static constexpr const char* kCallerLog = "C:\\PCB\\CALLER";
  static constexpr const char* kPathList = "C:\\PCB\\DLPATH.LST";
  static constexpr const char* kSecurityList = "C:\\PCB\\FSEC";
  static constexpr const char* kDatabase = "C:\\KORVA\\KORVA.DAT";
  static constexpr const char* kTransferLog = "C:\\PCB\\DOWNLOAD.TXT";

  static CallerSetup caller() {
    CallerSetup c = plainCaller();
    c.flags.displayOn = false;
    c.line.keyboardTimeoutMinutes = 5;
    return c;
  }

  ProfileFixture() {
    tp.files.addFile(kCallerLog, "");
    tp.files.addFile(kPathList, "C:\\FILES\\\r\n");
    tp.files.addFile("C:\\FILES\\FILE.ZIP", std::string(30000, 'x'));
    tp.files.addFile(door.settings.infoFile,
                     "Name @FILENAME@ by @UPLOADNAME@ on @UPLOADDATE@\r\n"
                     "Downloads @NUMBERDOWN@ last @LASTDLDATE@\r\n"
                     "Size @DLSIZE@ time @DLTIME@ flagged @FLAGDL@ pass @DLPASS@\r\n"
                     "Records @FIRSTDAT@ to @LASTDATE@\r\n");
    writeDatabase({});
  }

  // The caller's answers, each ended by Enter.
  void type(const std::string& line) { tp.link.receive(line + "\r"); }
  std::string sent() { return tp.link.takeSent(); }
  std::string callerLog() { return tp.files.contents(kCallerLog).value_or(""); }

  // KORVA.DAT with the records (given in class order) and the header's
  // dates and offset.
  void writeDatabase(const std::vector<TransferRecord>& records, DatabaseHeader header = {}) {
    std::string body;
    header.classEnd.fill(0);
    for (const TransferRecord& r : records) {
      body += r.serialize();
      for (int k = classOf(r.fileName); k < kClassCount; ++k) ++header.classEnd[k];
    }
    tp.files.addFile(kDatabase, header.serialize() + body);
  }

  // Runs the S command (or a direct start); true when the run ended.
  bool select(const std::string& givenName = "") {
    try {
      selectFile(door.context, lastProfile, givenName);
    } catch (const RunEnded&) {
      return true;
    }
    return false;
  }

  test::TestPlatform tp;
  platform::Platform platform_ = tp.platform();
  CommandDoor door{platform_, caller(), boardSettings()};
  ProfileValues lastProfile;  // the profile the commands keep between requests
};

}  // namespace korva::door
