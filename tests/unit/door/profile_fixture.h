// A door on test doubles with a small board: a download area, the host's
// lists, KORVA.DAT and the transfer log, and a remote caller without colour
// whose output is read back from the link.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/program_exit.h"
#include "common/transfer_database.h"
#include "door/door.h"
#include "door/profile/profile_commands.h"
#include "support/test_platform.h"

namespace korva::door {

class ProfileFixture : public ::testing::Test {
 protected:
  static constexpr const char* kCallerLog = "C:\\PCB\\CALLER";
  static constexpr const char* kPathList = "C:\\PCB\\DLPATH.LST";
  static constexpr const char* kSecurityList = "C:\\PCB\\FSEC";
  static constexpr const char* kDatabase = "C:\\KORVA\\KORVA.DAT";
  static constexpr const char* kTransferLog = "C:\\PCB\\DOWNLOAD.TXT";

  ProfileFixture() : platform_(tp.platform()), door(platform_) {
    Session& s = door.session;
    s.programDir = "C:\\KORVA\\";
    s.nodeRoot = "C:\\PCB\\";
    s.nodeNumberText = "1";
    s.localSession = false;
    s.linkOpen = true;
    s.displayOn = 0;
    s.colorGraphics = false;
    s.ansiCapable = false;
    s.keyboardTimeoutMinutes = 5;
    s.firstName = "JOHN";
    s.securityLevel = 50;
    s.estimatedCps = 1000;
    s.downloadByteLimit = kNoLimit;
    s.callerLogPath = kCallerLog;
    s.downloadPathListFile = kPathList;
    s.fileSecurityListPath = kSecurityList;
    s.infoFile = "C:\\KORVA\\INFO";
    s.conferenceNumberText = "3       ";
    s.config.fileNamePrompt = "Filename? ";
    s.config.unknownUploaderText = "Unavailable";
    s.config.databaseType = 2;
    s.config.profileLogMode = 1;
    s.usesDatabase = true;
    tp.clock.setTime(12, 0, 0);
    setUp();
    door.terminal.startClock(60);
    tp.files.addFile(kCallerLog, "");
    tp.files.addFile(kPathList, "C:\\FILES\\\r\n");
    tp.files.addFile("C:\\FILES\\FILE.ZIP", std::string(30000, 'x'));
    tp.files.addFile(s.infoFile,
                     "Name @FILENAME@ by @UPLOADNAME@ on @UPLOADDATE@\r\n"
                     "Downloads @NUMBERDOWN@ last @LASTDLDATE@\r\n"
                     "Size @DLSIZE@ time @DLTIME@ flagged @FLAGDL@ pass @DLPASS@\r\n"
                     "Records @FIRSTDAT@ to @LASTDATE@\r\n");
    writeDatabase({});
  }

  static constexpr int32_t kNoLimit = 32767 * 1024;

  // After a change of the session's values of the caller.
  void setUp() { door.setUpTerminal(); }

  // The caller's answers, each ended by Enter.
  void type(const std::string& line) { tp.link.receive(line + "\r"); }
  std::string sent() { return tp.link.takeSent(); }
  std::string callerLog() { return tp.files.contents(kCallerLog).value_or(""); }

  static TransferRecord record(const std::string& name, const std::string& uploader,
                               int16_t uploadDate, int32_t downloads, int16_t lastDownload) {
    TransferRecord r;
    r.fileName = name;
    r.uploaderName = uploader;
    r.uploadDate = uploadDate;
    r.downloadCount = downloads;
    r.lastDownloadDate = lastDownload;
    return r;
  }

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
      selectFile(door, givenName);
    } catch (const ProgramExit&) {
      return true;
    }
    return false;
  }

  test::TestPlatform tp;
  platform::Platform platform_;
  Door door;
};

}  // namespace korva::door
