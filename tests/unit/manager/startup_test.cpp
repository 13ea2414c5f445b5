/*
 * Drives runManager from a command line to its exit with the real commands replaced by recorders.
 * SetUp stores a valid KORVA.CNF and PCBOARD.DAT in the fixture's files, and status() parses a
 * tail, runs it and returns the exit status. The recorder that gets chosen leaves its letter in
 * ran and the marker's presence in markerWhileRunning, then ends through commonExit. An empty ran
 * therefore means that the run stopped before a command. Both variables outlive a run, so a loop
 * has to clear ran before a case that checks it.
 */
#include "manager/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "manager/common_exit.h"
#include "manager/host_values.h"
#include "manager/manager_fixture.h"
#include "manager/switches.h"
#include "support/forwarding_files.h"

namespace korva::manager {
namespace {

// The command a run chose, and what it saw when it ran.
std::string ran;
// Written by a recorder and not reset by SetUp, so its value belongs to the latest run that
// reached a command. Check ran first.
bool markerWhileRunning = false;

// The letter is a template argument, so every slot of the table gets a function of its own that
// needs no captured state.
template <char Name>
RunEnd record(ManagerRun& m) {
  ran = std::string(1, Name);
  markerWhileRunning = m.files.fileExists("KORVA.DBM") != 0;
  // Ends as a real command does, so the marker is removed and the status is kExitDone.
  return commonExit(m);
}

// The slots are filled by position: update, purge, top, newdate, then the one shared by /CHECK,
// /EXPORT and /DEAD. A change in the order of CommandTable's members has to be followed here.
const CommandTable kRecording{record<'U'>, record<'P'>, record<'T'>, record<'N'>, record<'R'>};

// Stores v with its low byte first, at a position counted from 1: put16(s, 1, 22) sets s[0] to 22
// and s[1] to 0. The string must already reach position pos + 1.
std::string put16(std::string s, size_t pos, int v) {
  s[pos - 1] = static_cast<char>(v & 0xFF);
  s[pos] = static_cast<char>((v >> 8) & 0xFF);
  return s;
}

// KORVA.CNF with the manager's fields (1-based positions).
std::string configFile(int format, int databaseType, const std::string& hostConfig = "",
                       int eventLogOff = 0) {
  // Zero-filled to the full length, so that fields not set here read as zero.
  std::string s(1125, '\0');
  s = put16(s, 1, format);
  // Index 21 is position 22 of the record.
  s[21] = static_cast<char>(databaseType);
  // Replaces as many bytes as the path has, which keeps the length at 1125. A path of up to 124
  // bytes fits before the flag in the last byte.
  s.replace(1000, hostConfig.size(), hostConfig);
  s[1124] = static_cast<char>(eventLogOff);
  return s;
}

// The host's main configuration: line n holds "Ln" unless given.
std::string hostConfigFile(const std::map<int, std::string>& lines) {
  std::string s;
  for (int n = 1; n <= 120; ++n) {
    auto it = lines.find(n);
    s += (it != lines.end() ? it->second : "L" + std::to_string(n)) + "\r\n";
  }
  return s;
}

// Each test starts from files that let a command run, and then changes the one thing it is about.
// status() renews the run state and the switches but keeps manager.host, the files and the
// environment from the call before.
class Startup : public test::ManagerTest {
 protected:
  void SetUp() override {
    ran.clear();
    // Format 22 with database type 3 passes the configuration check, as type 2 does further down.
    tp.files.addFile("KORVA.CNF", configFile(22, 3));
    tp.files.addFile("C:\\PCB\\PCBOARD.DAT", hostConfigFile({{30, "C:\\PCB\\MAIN\\CALLER"},
                                                             {31, "C:\\PCB\\MAIN\\CNAMES"},
                                                             {91, "2"},
                                                             {94, "The Board"},
                                                             {108, "  150"}}));
    tp.system.env["PCBDAT"] = "C:\\PCB\\PCBOARD.DAT";
  }
  // True for every status from 0 up, refusals included. A test that uses it must look at ran or
  // the last message to learn how the run ended.
  bool run(const std::string& tail) { return status(tail) >= 0; }
  int status(const std::string& tail) {
    // A run's lock lasts as long as its process; here each run is one call.
    if (manager.run.runLock >= 0) tp.files.close(manager.run.runLock);
    // Has to follow the close above, because this assignment forgets the lock's handle.
    manager.run = {};
    manager.switches = parseCommandLine({tail});
    return exitStatus([&] { return runManager(manager, kRecording); });
  }
};

// The order of typing does not decide: /top wins when typed first, /PURGE when typed second.
// /EVENT, /NOBAK and /NOTEST choose no command by themselves, so such a tail ends on the usage
// page with kExitUsage.
TEST_F(Startup, ChoosesOneCommandByPriority) {
  const struct {
    std::string tail;
    std::string command;  // "" = the usage page
  } cases[] = {
      {"/top /update", "T"},         {"/NEWDATE /PURGE", "P"},
      {" /update /newdate ", "U"},   {"/NEWDATE", "N"},
      {"/newdate/event", "N"},       {"", ""},
      {"/EVENT /NOBAK /NOTEST", ""},
  };
  for (const auto& c : cases) {
    ran.clear();
    EXPECT_EQ(status(c.tail), c.command.empty() ? kExitUsage : kExitDone) << c.tail;
    EXPECT_EQ(ran, c.command) << c.tail;
    EXPECT_FALSE(tp.files.exists("KORVA.DBM")) << c.tail;
  }
  EXPECT_EQ(tp.system.failures.back(), "kvdbm: no command given (kvdbm --help lists them)");
}

TEST_F(Startup, ASecondRunInTheDirectoryIsRefusedAndLeavesTheFirstOnesMarker) {
  EXPECT_EQ(status("/TOP"), kExitDone);
  // Kept aside because the reset of manager.run below would lose the handle, and the test needs it
  // to end the first run. The lock is still held although commonExit has run.
  const int firstLock = manager.run.runLock;
  ASSERT_GE(firstLock, 0);
  // The first call removed its own marker on the way out, so it is put back to look like a run in
  // progress.
  tp.files.addFile("KORVA.DBM", "");  // the first run is still at work
  manager.run = {};                   // a second run, the first one's lock still held
  ran.clear();
  manager.switches = parseCommandLine({"/UPDATE"});
  // Calls runManager directly, since status() starts by closing the lock it finds in manager.run.
  EXPECT_EQ(exitStatus([&] { return runManager(manager, kRecording); }), kExitBusy);
  EXPECT_EQ(ran, "");
  EXPECT_EQ(lastMessage(), "Another KVDBM is working in this directory");
  EXPECT_TRUE(tp.files.exists("KORVA.DBM"));
  tp.files.close(firstLock);  // the first run has ended
  // KORVA.DBM is still there at this point. With the lock released the run goes ahead, so the
  // marker by itself turns nobody away.
  EXPECT_EQ(status("/UPDATE"), kExitDone);
  EXPECT_EQ(ran, "U");
}

// A command with questions and nobody to answer them (cron, a service, no
// /EVENT) ends before it holds the directory or makes the marker: the
// nightly /UPDATE started beside it is not turned away.
TEST_F(Startup, WithNobodyToAnswerTheRunEndsBeforeItsLock) {
  // Stands for a run without a terminal. The check must come before the lock, or a run that can do
  // nothing would block a useful one.
  display.isAttached = false;
  for (const char* tail : {"/NEWDATE", "/UPDATE", "/PURGE", "/TOP"}) {
    ran.clear();
    EXPECT_EQ(status(tail), kExitUsage) << tail;
    EXPECT_EQ(ran, "") << tail;
    // -1 is the value of a fresh run state: the lock was not taken at all, which is more than
    // having been given back.
    EXPECT_EQ(manager.run.runLock, -1) << tail;
    EXPECT_FALSE(manager.run.markerCreated) << tail;
    EXPECT_EQ(tp.system.failures.back(), "kvdbm: No terminal to answer questions: use /EVENT");
  }
  EXPECT_EQ(status("/NEWDATE /EVENT"), kExitDone);  // nothing to ask: it runs
  EXPECT_EQ(ran, "N");
}

// The commands that only read run before anything of the manager's start:
// no KORVA.CNF is needed, no marker is made, nothing is drawn.
TEST_F(Startup, ReadingCommandsComeFirstAndLeaveNoMarker) {
  tp.files.remove("KORVA.CNF");
  // The last tail lacks a format and names a second command, yet it goes to the reading slot and
  // not to /TOP. A mistyped line thus never starts a command that changes files.
  for (const char* tail : {"/check", "/EXPORT:JSON /EVENT", "/export:csv", "/EXPORT /TOP"}) {
    ran.clear();
    EXPECT_TRUE(run(tail)) << tail;
    EXPECT_EQ(ran, "R") << tail;
    EXPECT_FALSE(markerWhileRunning) << tail;
    // 0xDA is the top left corner that the frame puts at row 1, column 1.
    EXPECT_FALSE(display.shown.at(1, 1).ch == 0xDA) << tail;  // no frame
  }
}

// An error text goes with kMistyped and stays empty otherwise. The days must be digits up to the
// end or the next slash: "/DEAD:0/EVENT" is accepted, "12X" is not, and neither are the six digits
// of 123456. A reading command next to /UPDATE is refused instead of being ranked by priority.
TEST(PlainSwitches, OneReadingCommandAlone) {
  const struct {
    const char* tail;
    PlainCommand command;
    const char* error;
  } cases[] = {
      {"/UPDATE /EVENT", PlainCommand::kNone, ""},
      {"/CHECK", PlainCommand::kCheck, ""},
      {"/EXPORT:JSON /EVENT", PlainCommand::kExportJson, ""},
      {"/EXPORT:CSV", PlainCommand::kExportCsv, ""},
      {"/EXPORT", PlainCommand::kMistyped, "/EXPORT needs a format: /EXPORT:JSON or /EXPORT:CSV"},
      {"/EXPORT:XML", PlainCommand::kMistyped,
       "/EXPORT needs a format: /EXPORT:JSON or /EXPORT:CSV"},
      {"/CHECK /EXPORT:CSV", PlainCommand::kMistyped,
       "give one of /EXPORT:JSON, /EXPORT:CSV, /CHECK and /DEAD:N"},
      {"/DEAD:365", PlainCommand::kDead, ""},
      {"/DEAD:0/EVENT", PlainCommand::kDead, ""},
      {"/DEAD", PlainCommand::kMistyped, "/DEAD needs a number of days, as in /DEAD:365"},
      {"/DEAD:", PlainCommand::kMistyped, "/DEAD needs a number of days, as in /DEAD:365"},
      {"/DEAD:12X", PlainCommand::kMistyped, "/DEAD needs a number of days, as in /DEAD:365"},
      {"/DEAD:123456", PlainCommand::kMistyped, "/DEAD needs a number of days, as in /DEAD:365"},
      {"/CHECK /UPDATE", PlainCommand::kMistyped,
       "/UPDATE cannot be run together with another command"},
  };
  for (const auto& c : cases) {
    const PlainSwitches p = parsePlainSwitches(c.tail);
    EXPECT_EQ(p.command, c.command) << c.tail;
    EXPECT_EQ(p.error, c.error) << c.tail;
  }
  EXPECT_EQ(parsePlainSwitches("/DEAD:365").days, 365);
}

// /DEAD reads the board's configuration first, but makes no marker either.
TEST_F(Startup, DeadFilesReadTheConfigurationAndLeaveNoMarker) {
  ran.clear();
  EXPECT_TRUE(run("/DEAD:30"));
  EXPECT_EQ(ran, "R");
  EXPECT_FALSE(markerWhileRunning);
  EXPECT_EQ(manager.host.hostNodeNumber, 2);  // the host's configuration was read
}

TEST_F(Startup, TheMarkerExistsWhileACommandRuns) {
  EXPECT_TRUE(run("/TOP"));
  EXPECT_TRUE(markerWhileRunning);
  EXPECT_FALSE(tp.files.exists("KORVA.DBM"));
  EXPECT_FALSE(manager.run.backupOff);
  EXPECT_TRUE(run("/PURGE /NOBAK"));
  // status() gave this run a fresh state, so the flag can come from this tail alone.
  EXPECT_TRUE(manager.run.backupOff);  // /NOBAK switches the backup off for the run
}

// A door takes KORVA.DBM for a run at work only while a kvdbm holds the
// directory's lock: the lock comes first, so that no door ever finds the
// marker of a run without its lock. A marker left by a killed run is made
// this run's and goes at its end.
TEST_F(Startup, TheMarkerIsMadeUnderTheRunsLockAndAStaleOneGoes) {
  // Passes file calls on to the fixture's files and looks at the lock at the very moment the
  // marker is created. A check after the run could not tell which of the two came first.
  struct Watching : test::ForwardingFiles {
    using ForwardingFiles::ForwardingFiles;
    int create(const std::string& path) override {
      if (path == "KORVA.DBM") {
        // Cleared before the probe, so that a probe which gives no answer counts as a lock not
        // held.
        heldAtCreate = false;
        lockHeld(".", heldAtCreate);
      }
      return ForwardingFiles::create(path);
    }
    bool heldAtCreate = false;
  } files{tp.files};
  // The same devices as the fixture's with the watching files in front. It needs a ManagerRun of
  // its own, because the fixture's manager does not go through this wrapper.
  platform::Platform watched{files,   tp.clock,   display,   tp.keyboard,
                             tp.link, tp.printer, tp.system, tp.waiter};
  tp.files.addFile("KORVA.DBM", "");  // left by a run that was killed
  ManagerRun m(watched, &stops, parseCommandLine({"/TOP"}));
  EXPECT_EQ(exitStatus([&] { return runManager(m, kRecording); }), kExitDone);
  // The flag starts as false and is set in create, so this also proves that create was called
  // although a marker already existed.
  EXPECT_TRUE(files.heldAtCreate);
  EXPECT_TRUE(markerWhileRunning);
  EXPECT_FALSE(tp.files.exists("KORVA.DBM"));
}

TEST_F(Startup, SwitchesAndHostValues) {
  manager.switches = parseSwitches("/UPDATE /EVENT /NOBAK /NOTEST");
  EXPECT_TRUE(manager.switches.update && manager.switches.event && manager.switches.noBackup &&
              manager.switches.noTest);
  EXPECT_FALSE(manager.switches.top || manager.switches.purge || manager.switches.newDate);

  // The blank after CALLER must go before the node is added, or the path would read "CALLER 7".
  // 99999 checks that the conference number is not held in 16 bits.
  const HostValues host = parseHostConfig(hostConfigFile({{30, "C:\\PCB\\CALLER "},
                                                          {31, "C:\\PCB\\CNAMES"},
                                                          {91, "7"},
                                                          {94, " Board "},
                                                          {108, "99999"}}));
  EXPECT_EQ(host.callerLogPath, "C:\\PCB\\CALLER7");
  EXPECT_EQ(host.conferenceFilePath, "C:\\PCB\\CNAMES");
  EXPECT_EQ(host.hostNodeNumber, 7);
  EXPECT_EQ(host.hostBoardName, "Board");
  EXPECT_EQ(host.highestConference, 99999);

  // The same file with LF line ends gives the same values.
  std::string lf = hostConfigFile({{30, "C:\\PCB\\CALLER "},
                                   {31, "C:\\PCB\\CNAMES"},
                                   {91, "7"},
                                   {94, " Board "},
                                   {108, "99999"}});
  // Erases one character, the CR, at every CRLF and leaves the LF; the loop ends when no pair is
  // found.
  for (size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
  const HostValues fromLf = parseHostConfig(lf);
  EXPECT_EQ(fromLf.callerLogPath, host.callerLogPath);
  EXPECT_EQ(fromLf.conferenceFilePath, host.conferenceFilePath);
  EXPECT_EQ(fromLf.hostBoardName, host.hostBoardName);
  EXPECT_EQ(fromLf.highestConference, host.highestConference);

  // Node 0 adds no digit to the log's name, just as it adds no suffix to the board's title.
  const HostValues node0 = parseHostConfig(hostConfigFile({{30, "C:\\PCB\\CALLER"}, {91, "0"}}));
  EXPECT_EQ(node0.callerLogPath, "C:\\PCB\\CALLER");
  // A file that ends early leaves the later values empty.
  EXPECT_EQ(parseHostConfig("one\r\ntwo\r\n").hostBoardName, "");
}

// A file that cannot be opened ends with kExitFailed, one whose contents do not suit with
// kExitRefused. Format 19 and database type 0 share the request to update, while type 1 has a
// message of its own.
TEST_F(Startup, ConfigurationRefusals) {
  const struct {
    const char* what;
    std::string cnf;  // "" = no KORVA.CNF
    std::string message;
    int status;
  } cases[] = {
      {"missing", "", "Error 53 : KORVA.CNF", kExitFailed},
      {"old format", configFile(19, 3), "KORVA.CNF must be updated with kvconf 2.2!!",
       kExitRefused},
      {"no database type", configFile(20, 0), "KORVA.CNF must be updated with kvconf 2.2!!",
       kExitRefused},
      {"transfer log only", configFile(22, 1), "kvconf 'Database type' may be 2 or 3, not 1",
       kExitRefused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp has stored a valid file, so it is taken away first; the "missing" case then simply
    // adds none.
    tp.files.remove("KORVA.CNF");
    if (!c.cnf.empty()) tp.files.addFile("KORVA.CNF", c.cnf);
    ran.clear();
    EXPECT_EQ(status("/NEWDATE"), c.status);
    EXPECT_EQ(lastMessage(), c.message);
    EXPECT_EQ(ran, "");
    EXPECT_FALSE(tp.files.exists("KORVA.DBM"));
  }
}

// PCBDAT is tried first and the path in KORVA.CNF second. When both fail the message names the
// last path tried, which is PCBDAT's own if KORVA.CNF gives no other.
TEST_F(Startup, HostConfigurationFallbacks) {
  const struct {
    const char* what;
    std::string pcbdat;
    std::string cnfPath;
    std::string message;  // "" = read
  } cases[] = {
      {"PCBDAT", "C:\\PCB\\PCBOARD.DAT", "", ""},
      {"PCBDAT missing, KORVA.CNF's path", "C:\\PCB\\NONE.DAT", "C:\\PCB\\PCBOARD.DAT", ""},
      {"PCBDAT unset, KORVA.CNF's path", "", "C:\\PCB\\PCBOARD.DAT", ""},
      {"both missing", "C:\\PCB\\NONE.DAT", "C:\\PCB\\ALSO.DAT", "Error 53 : C:\\PCB\\ALSO.DAT"},
      {"PCBDAT missing, no other path", "C:\\PCB\\NONE.DAT", "", "Error 53 : C:\\PCB\\NONE.DAT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tp.files.remove("KORVA.CNF");
    tp.files.addFile("KORVA.CNF", configFile(22, 2, c.cnfPath));
    tp.system.env["PCBDAT"] = c.pcbdat;
    ran.clear();
    // status() does not reset the host values. Without this line, those read by an earlier case
    // could satisfy the checks below.
    manager.host = {};
    EXPECT_EQ(status("/NEWDATE"), c.message.empty() ? kExitDone : kExitFailed);
    if (c.message.empty()) {
      EXPECT_EQ(ran, "N");
      EXPECT_EQ(manager.host.hostBoardName, "The Board");
      EXPECT_EQ(manager.host.callerLogPath, "C:\\PCB\\MAIN\\CALLER2");
      EXPECT_EQ(manager.host.highestConference, 150);
    } else {
      EXPECT_EQ(lastMessage(), c.message);
      EXPECT_EQ(ran, "");
    }
  }
}

TEST_F(Startup, AnEmptyHostConfigurationPathIsStillOpenedAndFails) {
  // With the variable gone and no path in SetUp's KORVA.CNF, no name is left to open. The run must
  // still end in a file error, whose number the test leaves open.
  tp.system.env.erase("PCBDAT");
  EXPECT_TRUE(run("/NEWDATE"));
  EXPECT_EQ(lastMessage().substr(0, 6), "Error ");
  EXPECT_EQ(lastMessage().substr(lastMessage().size() - 2), " :");
  EXPECT_EQ(ran, "");
}

// The minimum itself is enough: /UPDATE is refused at 179999 and runs at 180000. The messages are
// compared exactly, and just those for /TOP and /PURGE carry the slash.
TEST_F(Startup, MemoryTestOfEachCommand) {
  const struct {
    std::string tail;
    int64_t minimum;
    std::string message;
  } cases[] = {
      {"/TOP", 120000, "Not enough memory to run /TOP"},
      {"/PURGE", 360000, "Not enough memory to run /PURGE"},
      {"/UPDATE", 180000, "Not enough memory to run UPDATE"},
      {"/NEWDATE", 110000, "Not enough memory to run NEWDATE"},
  };
  for (const auto& c : cases) {
    tp.system.memory = c.minimum - 1;
    ran.clear();
    EXPECT_EQ(status(c.tail), kExitFailed);
    EXPECT_EQ(ran, "") << c.tail;
    EXPECT_EQ(lastMessage(), c.message);
    tp.system.memory = c.minimum;
    EXPECT_TRUE(run(c.tail));
    EXPECT_NE(ran, "") << c.tail;
  }
}

TEST_F(Startup, DrawsTheFrameAndBanner) {
  // Adapter 3 selects the colour palette, on which the attributes 31, 27 and 113 below depend.
  display.adapter = 3;
  EXPECT_TRUE(run(""));
  // The usage page is the last screen shown before commonExit cleared it.
  auto page = std::find_if(display.history.rbegin(), display.history.rend(),
                           [](const auto& s) { return test::cellsText(s, 25, 3, 5) == "KVDBM"; });
  // Stops the test here if no such screen was shown, since the iterator is dereferenced next.
  ASSERT_NE(page, display.history.rend());
  const platform::ScreenCells& s = *page;
  EXPECT_EQ(test::cellsText(s, 1, 1, 2), "\xDA\xC4");
  EXPECT_EQ(test::cellsText(s, 1, 79, 2), "\xC4\xBF");
  EXPECT_EQ(test::cellsText(s, 23, 1, 1), "\xB3");
  EXPECT_EQ(test::cellsText(s, 23, 80, 1), "\xB3");
  EXPECT_EQ(test::cellsText(s, 24, 1, 80), "\xC0" + std::string(78, '\xC4') + "\xD9");
  EXPECT_EQ(test::cellsText(s, 25, 1, 80),
            "  KVDBM - KORVA DataBase Manager" + std::string(48, ' '));
  EXPECT_EQ(s.at(1, 1).attr, 31);
  EXPECT_EQ(s.at(25, 80).attr, 113);
  // The title takes 18 of the 71 columns and leaves 53. The odd blank goes to the right here, so
  // the text starts at offset 26; the message box puts it on the left.
  EXPECT_EQ(test::cellsText(s, 3, 5, 71).find("The Board - Node 2"), 26u);
  EXPECT_EQ(test::cellsText(s, 5, 5, 50), "Usage:  kvdbm /UPDATE  [/EVENT] [/NOBAK] [/NOTEST]");
  EXPECT_EQ(test::cellsText(s, 8, 5, 60),
            "Use this command line to purge missing files from KORVA.DAT.");
  EXPECT_EQ(test::cellsText(s, 19, 5, 66),
            "making a backup of KORVA.DAT.  May use in conjunction with /EVENT.");
  EXPECT_EQ(s.at(5, 5).attr, 31);
  EXPECT_EQ(s.at(6, 5).attr, 27);
  EXPECT_EQ(s.at(16, 5).attr, 31);  // "/EVENT" again in the values attribute
  // "/EVENT" fills columns 5 to 10, so column 11 is the first cell back in the ordinary attribute.
  EXPECT_EQ(s.at(16, 11).attr, 27);
  EXPECT_EQ(s.at(18, 10).attr, 31);
  EXPECT_EQ(test::cellsText(s, 20, 45, 6), "/FORCE");
  EXPECT_EQ(s.at(20, 45).attr, 31);
  EXPECT_FALSE(s.cursorVisible);
}

// No key is planted, so the wait runs into the same 180'000 ms limit that waitForKey has when
// called with true.
TEST_F(Startup, TheUsagePageEndsByItselfAfterThreeMinutes) {
  const int64_t start = tp.clock.monotonicMs();
  EXPECT_TRUE(run("/NOBAK"));
  EXPECT_NEAR(tp.clock.monotonicMs() - start, 180'000, 100);
}

// Monochrome is a list of single adapter numbers and not a range: 7 gets colour although 6 and 8
// on either side do not.
TEST_F(Startup, MonochromeAttributes) {
  EXPECT_EQ(paletteFor(7).frame, 31);
  for (int adapter : {1, 2, 4, 6, 8}) {
    const Palette p = paletteFor(adapter);
    EXPECT_EQ(p.frame, 7);
    EXPECT_EQ(p.label, 15);
    EXPECT_EQ(p.boardTitle, 112);
    EXPECT_EQ(p.marker, 135);
    EXPECT_EQ(p.messageBox, 112);
  }
  for (int adapter : {3, 5, 7, 9, 10, 11}) EXPECT_EQ(paletteFor(adapter).messageBox, 79);
}

}  // namespace
}  // namespace korva::manager
