// The door's start-up run against the test doubles: the usage exit, the
// start-up errors, and the session a door, PPE or utility start leaves.
#include "door/session/startup.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "common/program_exit.h"
#include "door/session/door_session.h"
#include "support/test_platform.h"

namespace korva::door {
namespace {

// Positions count from 1, as in a record layout; the length stays the same as long as the bytes
// fit inside the record.
void put(std::string& bytes, size_t pos, const std::string& b) {
  bytes.replace(pos - 1, b.size(), b);
}

// Two bytes, low byte first: 400 is 0x190 and becomes 0x90 0x01.
std::string int16(int v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

// A board in memory: the door in C:\KORVA, node 1 in C:\PCB\NODE1.
struct Board {
  test::TestPlatform t;
  std::string drop = std::string(144, ' ');
  // Keyed by line number in PCBOARD.DAT. Numbers not listed are written as empty lines, so a test
  // changes one setting by assigning one entry.
  std::map<int, std::string> hostLines = {{30, "C:\\PCB\\CALLER"},
                                          {31, "C:\\PCB\\CNAMES"},
                                          {33, "C:\\PCB\\FSEC"},
                                          {52, "COM1"},
                                          {57, "0"},
                                          {89, "5"},
                                          {96, ".ZIP"},
                                          {110, "33"},
                                          {111, "1"},
                                          {119, "1"}};
  // A header of 40 bytes and one user record of 400, the length the constructor stores in the
  // header.
  std::string users = std::string(40, '\0') + std::string(400, '\0');
  std::string config = std::string(1125, ' ');

  Board() {
    t.files.addDirectory("C:\\KORVA");
    t.files.addDirectory("C:\\PCB\\NODE1");
    // The first two columns are the display flag: -1 is on, and a blank with a 0 is off.
    put(drop, 1, "-1-1 0-1 -1Y");
    put(drop, 19, "9600 ");
    put(drop, 26, "JOHN");
    put(drop, 85, "JOHN DOE");
    // Thirty minutes left for the caller, which the tests count on when they check the end of his
    // time.
    put(drop, 110, int16(30) + "\x01");
    put(drop, 126, "1");
    put(drop, 128, std::string("\x00\x01", 2));
    // Conference 2, the last of the three that writeHostFiles puts in the conference file.
    put(drop, 143, int16(2));
    put(users, 7, int16(400));
    // Position 106 of the user record, behind the 40-byte header: the security level 20 that the
    // tests expect.
    put(users, 40 + 106, int16(20));
    put(config, 1, int16(20));
    // Type 3 turns on both the database and the transfer log.
    put(config, 22, "\x03");
    put(config, 23, int16(100));
    put(config, 35, "C:\\PCB\\DOWNLOAD.TXT");
  }

  // Writes the members as they stand now. A change made to them afterwards reaches the door only
  // if the test adds the file again.
  void writeHostFiles() {
    t.files.addFile("C:\\PCB\\NODE1\\PCBOARD.SYS", drop);
    std::string text;
    for (int i = 1; i <= 210; ++i) text += (hostLines.count(i) ? hostLines[i] : "") + "\r\n";
    t.files.addFile("C:\\PCB\\NODE1\\PCBOARD.DAT", text);
    // The file starts with the record length in two bytes, so conference c begins at offset 2 +
    // 600 * c; conference 2 is at 1202.
    std::string conferences = int16(600);
    for (int c = 0; c < 3; ++c) {
      std::string record(600, ' ');
      // The path ends at a zero byte, with the blanks of the record still behind it.
      put(record, 516, "C:\\PCB\\DLPATH" + std::to_string(c) + std::string(1, '\0'));
      conferences += record;
    }
    t.files.addFile("C:\\PCB\\CNAMES.@@@", conferences);
    t.files.addFile("C:\\PCB\\NODE1\\USERS.SYS", users);
  }
  void writeAll() {
    writeHostFiles();
    t.files.addFile("C:\\KORVA\\KORVA.CNF", config);
    // Six bytes, which the length check on the transfer log relies on.
    t.files.addFile("C:\\PCB\\DOWNLOAD.TXT", "line\r\n");
  }

  // Runs the door to its end; false when it ended some other way.
  bool run(const std::string& tail, bool linkNamed = false, bool telnet = false) {
    platform = std::make_unique<platform::Platform>(t.platform());
    session = std::make_unique<DoorSession>(*platform);
    try {
      // The PCB variable is read from the fake environment at this moment, so a test sets it
      // before calling run. Whether a link was named and whether telnet is wanted are passed
      // separately; the same words in the tail do not set them here.
      session->run(
          DoorArguments{parseCommandLine(tail), t.system.getEnv("PCB"), linkNamed, telnet});
    } catch (const ProgramExit& exit) {
      // Stays -1 when the run returns without ProgramExit.
      status = exit.status;
      return true;
    }
    return false;
  }

  std::string row(int r) const {
    std::string text;
    for (int c = 1; c <= 80; ++c) {
      text += static_cast<char>(session->terminal().screen().cells().at(r, c).ch);
    }
    // For a blank row the search gives npos, and npos + 1 wraps round to 0, so the result is the
    // empty string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  std::string screenText() const {
    std::string all;
    // Each row ends in a line feed, so searching for a message plus a line feed also checks that
    // nothing follows it on its row.
    for (int r = 1; r <= 25; ++r) all += row(r) + "\n";
    return all;
  }

  // Declared before the session because members are destroyed in reverse order: the session must
  // go before the platform it was built on.
  std::unique_ptr<platform::Platform> platform;
  std::unique_ptr<DoorSession> session;
  int status = -1;
};

// The nine rows as row() returns them, with trailing blanks cut; the loop in expectUsageFrom
// counts to the same nine.
const char* const kUsage[] = {
    "DOOR configuration",
    "Usage:   KORVA CONFIG-FILE NODE-DIRECTORY",
    "Example :korva  korva.cnf  c:\\pcb\\",
    "",
    "Local utility mode",
    "Usage:   KORVA CONFIG-FILE [FILENAME.EXT] /L",
    "Example: korva korva.cnf [korva20.zip] /L",
    "",
    "Pausing for 5 seconds (press any key) ...",
};

void expectUsageFrom(const Board& b, int firstRow) {
  for (int i = 0; i < 9; ++i) EXPECT_EQ(b.row(firstRow + i), kUsage[i]) << b.screenText();
}

// Blanks and tabs alone count as an empty tail.
TEST(DoorStartup, BlankTailShowsUsageAndWaitsFiveSeconds) {
  Board b;
  b.t.keyboard.press('x');  // typed before: emptied, so it does not end the wait
  const int64_t start = b.t.clock.monotonicMs();
  ASSERT_TRUE(b.run(" \t "));
  expectUsageFrom(b, 1);
  EXPECT_EQ(b.t.keyboard.flushes, 1);
  // Measured on the test clock. The wait must come to between 4940 and 4950 ms, slightly under the
  // five seconds announced.
  EXPECT_NEAR(b.t.clock.monotonicMs() - start, 4945, 5);
  EXPECT_EQ(b.t.link.opens, 0);
}

TEST(DoorStartup, KeyEndsTheUsageWait) {
  Board b;
  const int64_t start = b.t.clock.monotonicMs();
  b.t.waiter.at(1000, [&] { b.t.keyboard.press(' '); });
  ASSERT_TRUE(b.run(""));
  // The wait ends in the very millisecond the key arrives, not at some later polling step.
  EXPECT_EQ(b.t.clock.monotonicMs() - start, 1000);
}

TEST(DoorStartup, MissingConfigAndBadNodeDirectoryShowBothMessagesAndOneUsage) {
  Board b;
  // Both words are wrong on purpose: the first error must not hide the second. Each message takes
  // three rows, with a blank one above and below, so the usage starts on row 7.
  ASSERT_TRUE(b.run("korva.cnf C:\\PCB\\NODE9\\ /NORIP"));
  EXPECT_EQ(b.row(1), "");
  EXPECT_EQ(b.row(2), "C:\\KORVA\\korva.cnf not found");
  EXPECT_EQ(b.row(3), "");
  EXPECT_EQ(b.row(4), "");
  // The trailing backslash of the given directory is dropped in the message.
  EXPECT_EQ(b.row(5), "C:\\PCB\\NODE9 invalid location");
  EXPECT_EQ(b.row(6), "");
  expectUsageFrom(b, 7);
}

TEST(DoorStartup, NodeDirectoryFromTheEnvironment) {
  Board b;
  b.writeAll();
  // With no directory in the tail, the drive and the directory are joined to C:\PCB\NODEX. That
  // directory does not exist, so the error message shows which one was chosen.
  b.t.system.env = {{"PCBDRIVE", "C:"}, {"PCBDIR", "\\PCB\\NODEX"}};
  ASSERT_TRUE(b.run("C:\\KORVA\\KORVA.CNF"));
  EXPECT_EQ(b.row(2), "C:\\PCB\\NODEX invalid location");
}

TEST(DoorStartup, DoorModeReadsTheHostAndOpensTheLink) {
  Board b;
  b.writeAll();
  b.t.files.addFile("C:\\KORVA\\BLOCK.DAT", "secret.zip\r\n*.GIF\r\n");
  // Ends in the caller's security level, 20, so it is preferred for the help text; the menu has
  // only its plain name.
  b.t.files.addFile("C:\\KORVA\\KVHLP20", "help");
  b.t.files.addFile("C:\\KORVA\\KVMNU", "menu");
  b.t.system.env = {{"PCB", "/COM"}};
  // USERS.SYS held deny-write by the host: a read-only open still works.
  int hostHandle = -1;
  ASSERT_EQ(b.t.files.open("C:\\PCB\\NODE1\\USERS.SYS", platform::kRead, platform::kDenyWrite,
                           hostHandle),
            0);
  // Ten o'clock plus the thirty minutes of the drop file gives the end of time checked below,
  // 10:30.
  b.t.clock.setTime(10, 0, 0);
  ASSERT_TRUE(b.run("korva.cnf c:\\pcb\\node1\\ NOBEEP"));
  const SessionValues& s = b.session->values();
  EXPECT_EQ(s.nodeRoot, "c:\\pcb\\node1\\");
  // A configuration named without a directory is looked up in the program directory and keeps the
  // case it was typed in.
  EXPECT_EQ(s.configPath, "C:\\KORVA\\korva.cnf");
  EXPECT_EQ(s.programDir, "C:\\KORVA\\");
  EXPECT_EQ(s.host.callerLogPath, "C:\\PCB\\CALLER1");
  EXPECT_EQ(s.host.downloadPathListFile, "C:\\PCB\\DLPATH2");
  // Padded with blanks to eight characters.
  EXPECT_EQ(s.host.conferenceNumberText, "2       ");
  EXPECT_EQ(s.securityLevel, 20);
  EXPECT_EQ(s.host.estimatedCps, 998);
  // NOBEEP is accepted without a slash and turns the caller alarm off.
  EXPECT_FALSE(b.session->terminal().flags().callerAlarm);
  EXPECT_TRUE(s.commandLine.noBeep);
  // The names in BLOCK.DAT are turned to upper case and keep their order.
  EXPECT_EQ(s.blockedNames, (std::vector<std::string>{"SECRET.ZIP", "*.GIF"}));
  EXPECT_EQ(s.displayFiles.helpFile, "C:\\KORVA\\KVHLP20");
  EXPECT_EQ(s.displayFiles.menuFile, "C:\\KORVA\\KVMNU");
  EXPECT_TRUE(s.displayFiles.menuFileExists);
  EXPECT_EQ(s.displayFiles.infoFile, "C:\\KORVA\\INFO");
  EXPECT_EQ(b.session->transferLog().length(), 6);
  EXPECT_EQ(b.session->terminal().clock().endOfTime(), 10 * 3600 + 30 * 60);
  EXPECT_EQ(s.keyboardTimeoutMinutes, 5);
  EXPECT_FALSE(s.zippyAllowed);
  // Colour 6 with the bright bit 8 gives 14, yellow. The sequence below is the same colour in ANSI
  // terms: 33 for the colour and 1 for bold.
  EXPECT_EQ(s.input.localAttribute, 6 + 8);
  EXPECT_EQ(s.input.sequence, "\x1b[33;1m");
  // The same yellow, 14, on background 4, red.
  EXPECT_EQ(s.statusHighlight, 0x4E);
  EXPECT_EQ(b.t.link.opens, 1);
  EXPECT_EQ(b.t.link.openedPort, 1);
  EXPECT_FALSE(b.t.link.openedFossil);
  EXPECT_EQ(b.t.link.openedFlowControl, 2);
  // The handle is the test's, taken in the host's place, so the test closes it.
  b.t.files.close(hostHandle);
}

TEST(DoorStartup, HugeKeyboardTimeOutIsClampedNotOverflowed) {
  // 35791394 minutes are more seconds than 32 bits hold: unclamped, the
  // caller would be timed out at his first prompt.
  for (const char* minutes : {"35791394", "99999999999"}) {
    // A new board for each value, so the clock and the sent text start afresh.
    Board b;
    b.hostLines[89] = minutes;
    put(b.drop, 128, "\x02");  // RIP: a normal end sends the RIP reset
    b.writeAll();
    b.t.clock.setTime(10, 0, 0);
    ASSERT_TRUE(b.run("korva.cnf C:\\PCB\\NODE1"));
    // Both values end at the same limit, including the second, which does not fit in 32 bits at
    // all.
    EXPECT_EQ(b.session->values().keyboardTimeoutMinutes, 32767) << minutes;
    // Ended by the caller's 30 minutes, not by the time-out's normal end.
    EXPECT_GE(b.t.clock.now().minute, 30) << minutes;
    // The search starts at offset 20 to pass over the RIP reset that start-up itself sends; one
    // found after that would come from a normal end.
    EXPECT_EQ(b.t.link.sent.find("\r\n!|*\r\n", 20), std::string::npos) << minutes;
  }
}

TEST(DoorStartup, RipResetUnlessPpe) {
  for (bool ppe : {false, true}) {
    Board b;
    put(b.drop, 128, "\x02");
    b.writeAll();
    // A configuration with no node directory is the PPE start; with the directory it is the door
    // start.
    ASSERT_TRUE(b.run(ppe ? "korva.cnf" : "korva.cnf C:\\PCB\\NODE1"));
    const std::string sent = b.t.link.sent;
    EXPECT_EQ(sent.find("\r\n!|*\r\n!|w0000270N12\r\n") != std::string::npos, !ppe) << sent;
  }
}

TEST(DoorStartup, LocalCallerOpensNoLink) {
  Board b;
  put(b.drop, 19, "LOCAL");
  // The drop file says the display is off, yet a local caller must see something, so the flag is
  // expected on after the run.
  put(b.drop, 1, " 0");
  b.writeAll();
  ASSERT_TRUE(b.run("korva.cnf C:\\PCB\\NODE1"));
  EXPECT_EQ(b.t.link.opens, 0);
  EXPECT_TRUE(b.session->terminal().flags().displayOn);
  EXPECT_EQ(b.session->values().input.localAttribute, 7);
}

// icy_board writes "Local" for every caller, and a DOOR32.SYS host comm
// type 0: the link the sysop names carries a remote caller all the same.
TEST(DoorStartup, ANamedLinkCarriesARemoteCallerWhateverTheSpeedSays) {
  for (const bool named : {false, true}) {
    Board b;
    put(b.drop, 19, "Local");
    b.writeAll();
    // Drops the carrier after a second, so that the run with an open link comes to an end.
    b.t.waiter.at(1000, [&] { b.t.link.lost = true; });
    // The tail holds /STDIO in both rounds. The separate argument decides whether a link was
    // named, so the round without it stays local.
    ASSERT_TRUE(b.run("korva.cnf C:\\PCB\\NODE1 /STDIO", named));
    EXPECT_EQ(b.t.link.opens, named ? 1 : 0);
    EXPECT_EQ(b.session->values().localSession, !named);
    // The word Local in the speed field does not by itself mark the caller as the local one, in
    // either round.
    EXPECT_FALSE(b.session->values().host.drop.localCaller);
  }
}

// icy_board's caller is on its pipes whatever the words: its sysop's own
// session too, and the speed ("Local") and the port (the byte 1) say
// nothing. Its pipes carry no telnet, so /TELNET is refused before the
// link is opened.
TEST(DoorStartup, IcysCallerIsOnStandardIoAndTelnetIsRefused) {
  for (const bool telnet : {false, true}) {
    Board b;
    put(b.drop, 19, "Local");
    put(b.drop, 126, "\x01");
    b.writeAll();
    // The user comes from USER.SYS here, so the file of the other layout is taken away.
    b.t.files.remove("C:\\PCB\\NODE1\\USERS.SYS");
    // A header of 2 + 34 = 36 bytes and a record of 232; the security level goes at position 100
    // of that record, after the header.
    std::string user = int16(1530) + std::string(34, '\0') + std::string(232, '\0');
    put(user, 36 + 99 + 1, int16(20));
    b.t.files.addFile("C:\\PCB\\NODE1\\USER.SYS", user);
    b.t.link.standardIo = true;
    b.t.waiter.at(1000, [&] { b.t.link.lost = true; });
    ASSERT_TRUE(
        b.run(std::string("korva.cnf C:\\PCB\\NODE1") + (telnet ? " /TELNET" : ""), false, telnet));
    if (telnet) {
      // A wrong command line, not a failed run: the status is the one for usage errors.
      EXPECT_EQ(b.status, kExitUsage);
      EXPECT_EQ(b.t.link.opens, 0);
      EXPECT_EQ(b.t.system.failures.back(),
                "korva: /TELNET is not for icy_board, which has taken the telnet off the "
                "caller's link: remove it from the door's command line");
      // The link was not opened in this round, so the checks below do not apply.
      continue;
    }
    EXPECT_EQ(b.t.link.opens, 1);
    // Zero although the drop file's port byte is 1: the port field is ignored for this host.
    EXPECT_EQ(b.t.link.openedPort, 0) << "standard input and output";
    EXPECT_FALSE(b.session->values().localSession);
    // The level was put only in USER.SYS, so this shows that file was read.
    EXPECT_EQ(b.session->values().securityLevel, 20);
  }
}

// A host that runs doors of both drop file kinds in one directory leaves
// the other kind's last file behind: the newer one is this session's.
TEST(DoorStartup, TheNewerOfTwoDropFilesIsTheSessions) {
  for (const bool door32Newer : {false, true}) {
    Board b;
    b.writeAll();
    // This caller differs in name and security from the one in PCBOARD.SYS, so the checks can tell
    // which file was used.
    b.t.files.addFile("C:\\PCB\\NODE1\\DOOR32.SYS",
                      "2\r\n5\r\n38400\r\nMystic BBS\r\n7\r\nJane Roe\r\nJR\r\n40\r\n30\r\n1\r\n"
                      "3\r\n");
    b.t.files.setModifiedTime("C:\\PCB\\NODE1\\PCBOARD.SYS", 1000);
    // In the first round both files carry the time 1000: on a tie PCBOARD.SYS wins, and DOOR32.SYS
    // must be strictly newer.
    b.t.files.setModifiedTime("C:\\PCB\\NODE1\\DOOR32.SYS", door32Newer ? 1001 : 1000);
    b.t.waiter.at(1000, [&] { b.t.link.lost = true; });
    ASSERT_TRUE(b.run("korva.cnf C:\\PCB\\NODE1"));
    const SessionValues& v = b.session->values();
    // The name is turned to upper case, and only its first eight characters are compared.
    EXPECT_EQ(v.host.drop.callerName.substr(0, 8), door32Newer ? "JANE ROE" : "JOHN DOE");
    EXPECT_EQ(v.host.door32, door32Newer);
    // DOOR32.SYS carries the security level itself, 40; with PCBOARD.SYS it is the 20 of the user
    // record.
    EXPECT_EQ(v.securityLevel, door32Newer ? 40 : 20);
  }
}

// icy_board runs a door with no words in the directory it wrote the drop
// files to.
TEST(DoorStartup, NoWordsBesideADropFileIsTheHostsStart) {
  Board b;
  b.writeAll();
  // The configuration has to lie beside the drop file: with no words it is taken from the current
  // directory, although the program directory holds one too.
  b.t.files.addFile("C:\\PCB\\NODE1\\KORVA.CNF", b.config);
  b.t.files.setCurrentDirectory("C:\\PCB\\NODE1");
  b.t.waiter.at(1000, [&] { b.t.link.lost = true; });
  ASSERT_TRUE(b.run("", true));
  EXPECT_EQ(b.session->values().configPath, "./KORVA.CNF");
  EXPECT_EQ(b.session->values().nodeRoot, "./");
  EXPECT_EQ(b.session->values().host.drop.callerName.substr(0, 8), "JOHN DOE");
  EXPECT_EQ(b.t.link.opens, 1);
}

TEST(DoorStartup, HostConfigurationNamedInKorvaCnf) {
  Board b;
  b.writeAll();
  // Copied before the file is removed, so the same settings can be stored under the other name.
  const std::string text = *b.t.files.contents("C:\\PCB\\NODE1\\PCBOARD.DAT");
  b.t.files.remove("C:\\PCB\\NODE1\\PCBOARD.DAT");
  b.t.files.addFile("C:\\PCB\\MAIN.DAT", text);
  // Position 1001 of the configuration names the host's file. The changed record has to be added
  // again, as writeAll has already stored the old one.
  put(b.config, 1001, "C:\\PCB\\MAIN.DAT");
  b.t.files.addFile("C:\\KORVA\\KORVA.CNF", b.config);
  ASSERT_TRUE(b.run("korva.cnf C:\\PCB\\NODE1"));
  EXPECT_EQ(b.session->values().host.callerLogPath, "C:\\PCB\\CALLER1");
  b.t.files.remove("C:\\PCB\\MAIN.DAT");
  ASSERT_TRUE(b.run("korva.cnf C:\\PCB\\NODE1"));
  // The message names the configured path, so the run did not go back to looking for PCBOARD.DAT.
  EXPECT_EQ(b.t.system.failures.back(), "korva: Error: C:\\PCB\\MAIN.DAT (File not found)");
}

TEST(DoorStartup, ASecondRunOnTheSameDropFileIsTurnedAway) {
  Board b;
  b.writeAll();
  int other = -1;
  // The lock on the drop file is what tells a second run that the door is taken; the test holds it
  // in place of the first run.
  ASSERT_EQ(b.t.files.lockExclusive("C:\\PCB\\NODE1\\PCBOARD.SYS", other), 0);
  ASSERT_TRUE(b.run("korva.cnf C:\\PCB\\NODE1"));
  EXPECT_EQ(b.status, kExitBusy);
  // The caller is told over his link, while standard error below tells the sysop which file is
  // held and what to change.
  EXPECT_NE(b.t.link.sent.find("The door is in use on another node."), std::string::npos);
  EXPECT_EQ(b.t.system.failures.back(),
            "korva: another run of the door has the drop file C:\\PCB\\NODE1\\PCBOARD.SYS: "
            "give each node a door directory of its own");
}

TEST(DoorStartup, UtilityModeNeedsNoHostFiles) {
  Board b;
  // Only the door's own files are there: no drop file, no PCBOARD.DAT, no user file.
  b.t.files.addFile("C:\\KORVA\\KORVA.CNF", b.config);
  b.t.files.addFile("C:\\PCB\\DOWNLOAD.TXT", "");
  b.t.waiter.at(1000, [&] { b.t.keyboard.press('\r'); });  // Enter alone ends the loop
  ASSERT_TRUE(b.run("korva.cnf /l"));
  const SessionValues& s = b.session->values();
  EXPECT_TRUE(s.utilityMode());
  // With no host to ask, utility mode has fixed values: 90 minutes and security 999.
  EXPECT_EQ(s.minutesLeft, 90);
  EXPECT_EQ(s.securityLevel, 999);
  EXPECT_TRUE(s.zippyAllowed);
  EXPECT_TRUE(s.colorGraphics) << "a colour adapter";
  EXPECT_TRUE(s.localSession);
  EXPECT_EQ(s.directFileName, "") << "no direct profile";
  EXPECT_EQ(b.t.link.opens, 0);
}

TEST(DoorStartup, DirectFileFromPcbDoorGetsTheDefaultExtension) {
  struct Case {
    const char* pcbDoor;
    const char* extension;  // line 96 of the host's configuration
    const char* name;
  };
  // The name as given, looked up in that case first.
  const Case cases[] = {{" korva20 ", ".ZIP", "korva20.zip"},
                        {"a.arj", ".ZIP", "a.arj"},
                        {"KORVA20", ".ZIP", "KORVA20.ZIP"},
                        // A host that writes the extension without its dot.
                        {"korva20", "ZIP", "korva20.zip"}};
  for (const Case& c : cases) {
    Board b;
    b.hostLines[96] = c.extension;
    b.writeAll();
    b.t.system.env = {{"PCBDOOR", c.pcbDoor}};
    // How the run ends is not checked here, only the name start-up settled on.
    b.run("korva.cnf C:\\PCB\\NODE1");
    EXPECT_EQ(b.session->values().directFileName, c.name);
  }
}

TEST(DoorStartup, HostFileErrorsNameThePath) {
  struct Case {
    const char* missing;
    const char* line;
  };
  const Case cases[] = {
      {"C:\\PCB\\NODE1\\PCBOARD.SYS", "Error: C:\\PCB\\NODE1\\PCBOARD.SYS (File not found)"},
      {"C:\\PCB\\NODE1\\PCBOARD.DAT", "Error: C:\\PCB\\NODE1\\PCBOARD.DAT (File not found)"},
      {"C:\\PCB\\CNAMES.@@@", "Error: C:\\PCB\\CNAMES.@@@ (File not found)"},
      {"C:\\PCB\\NODE1\\USERS.SYS", "Error: C:\\PCB\\NODE1\\USERS.SYS (File not found)"},
      {"C:\\PCB\\DOWNLOAD.TXT", ""},
  };
  for (const Case& c : cases) {
    Board b;
    b.writeAll();
    // Without the database the run depends on the transfer log, so its absence is the error that
    // shows. The record is stored again because writeAll wrote the one with type 3.
    put(b.config, 22, "\x01");  // the transfer log alone
    b.t.files.addFile("C:\\KORVA\\KORVA.CNF", b.config);
    b.t.files.remove(c.missing);
    ASSERT_TRUE(b.run("C:\\KORVA\\KORVA.CNF C:\\PCB\\NODE1"));
    // The last case leaves its line empty and gets the transfer log's message here.
    const std::string expected = *c.line ? c.line : "Error: C:\\PCB\\DOWNLOAD.TXT (File not found)";
    // The line feed makes sure the message ends there, with nothing more on the row.
    EXPECT_NE(b.screenText().find(expected + "\n"), std::string::npos) << b.screenText();
    EXPECT_EQ(b.t.system.failures.back(), "korva: " + expected);
  }
}

TEST(DoorStartup, ConferenceBeyondTheFileHasNoPathList) {
  Board b;
  // Read as a signed number this would be -25536, so the checks also show that the conference
  // number is unsigned. Its record would start at 2 + 40000 * 600 = 24000002, far past the 1802
  // bytes of the file.
  put(b.drop, 143, int16(40000));
  b.writeAll();
  ASSERT_TRUE(b.run("korva.cnf C:\\PCB\\NODE1"));
  EXPECT_EQ(b.session->values().host.drop.conferenceNumber, 40000);
  // A conference without a record gives an empty path and no error.
  EXPECT_EQ(b.session->values().host.downloadPathListFile, "");
  EXPECT_EQ(b.session->values().host.conferenceNumberText, "40000   ");
  EXPECT_EQ(b.session->values().securityLevel, 20) << "the run went on to USERS.SYS";
}

TEST(DoorStartup, ShortUsersHeaderEndsTheRun) {
  Board b;
  // Shorter than the 40-byte header, so the read comes up short although the file opens.
  b.users = std::string(30, '\0');
  b.writeAll();
  ASSERT_TRUE(b.run("korva.cnf C:\\PCB\\NODE1"));
  EXPECT_NE(b.screenText().find("Error: C:\\PCB\\NODE1\\USERS.SYS (Error reading file) (62)"),
            std::string::npos)
      << b.screenText();
  // The run that failed half-way must also close what it had opened.
  EXPECT_EQ(b.t.files.openHandleCount(), 0);
}

TEST(DoorStartup, HostConfigurationFallsBackToPcbdat) {
  Board b;
  b.writeAll();
  const std::string text = *b.t.files.contents("C:\\PCB\\NODE1\\PCBOARD.DAT");
  b.t.files.remove("C:\\PCB\\NODE1\\PCBOARD.DAT");
  b.t.files.addFile("C:\\PCB\\MAIN.DAT", text);
  // Used when the node directory has no PCBOARD.DAT. The variable holds the whole path of the
  // file, not a directory.
  b.t.system.env = {{"PCBDAT", "C:\\PCB\\MAIN.DAT"}};
  ASSERT_TRUE(b.run("korva.cnf C:\\PCB\\NODE1"));
  EXPECT_EQ(b.session->values().host.callerLogPath, "C:\\PCB\\CALLER1");

  Board missing;
  missing.writeAll();
  missing.t.files.remove("C:\\PCB\\NODE1\\PCBOARD.DAT");
  missing.t.system.env = {{"PCBDAT", "C:\\PCB\\NONE.DAT"}};
  ASSERT_TRUE(missing.run("korva.cnf C:\\PCB\\NODE1"));
  // When the fallback is missing too, the error names the path from PCBDAT and not the one in the
  // node directory.
  EXPECT_EQ(missing.t.system.failures.back(), "korva: Error: C:\\PCB\\NONE.DAT (File not found)");
}

TEST(DoorStartup, OldConfigurationShowsTheUpgradeMessage) {
  Board b;
  // One below the oldest format accepted.
  put(b.config, 1, int16(19));
  b.writeAll();
  const int64_t start = b.t.clock.monotonicMs();
  ASSERT_TRUE(b.run("korva.cnf C:\\PCB\\NODE1"));
  EXPECT_EQ(b.row(1), "Config files MUST be upgraded with kvconf 2.2 before running this version!");
  // The message stays up for at least five seconds so that it can be read.
  EXPECT_GE(b.t.clock.monotonicMs() - start, 5000);
  // The configuration is judged before the caller's link is touched.
  EXPECT_EQ(b.t.link.opens, 0);
}

TEST(DoorStartup, SuffixVariantOfTheConfiguration) {
  Board b;
  // The suffix in the drop file is padded with a blank, which must not end up in the file name.
  put(b.drop, 81, "GER ");
  b.writeAll();
  std::string german = b.config;
  // Only this copy has the German prompt. The plain configuration is still there, so the prompt
  // tells which of the two was read.
  put(german, 204, "Befehl?");
  b.t.files.addFile("C:\\KORVA\\KORVAGER", german);
  ASSERT_TRUE(b.run("korva.cnf C:\\PCB\\NODE1"));
  // The suffix takes the place of .cnf, and the part before it keeps the case of the command line;
  // the test files find KORVAGER all the same.
  EXPECT_EQ(b.session->values().configPath, "C:\\KORVA\\korvaGER");
  EXPECT_EQ(b.session->values().config.record.commandPrompt, "Befehl? ");
}

TEST(DoorStartup, FossilThatDoesNotAnswer) {
  Board b;
  b.hostLines[52] = "FOSSIL PORT";
  b.writeAll();
  b.t.link.openResult = false;
  ASSERT_TRUE(b.run("korva.cnf C:\\PCB\\NODE1"));
  EXPECT_EQ(b.row(1), "Error initializing FOSSIL (0)");
  // The double notes what it was asked to open even when it refuses, so the choice of FOSSIL can
  // still be checked.
  EXPECT_TRUE(b.t.link.openedFossil);
}

TEST(DoorStartup, NoCarrierAfterOpeningEndsAtOnce) {
  Board b;
  b.writeAll();
  b.t.link.lost = true;
  const int64_t start = b.t.clock.monotonicMs();
  ASSERT_TRUE(b.run("korva.cnf C:\\PCB\\NODE1"));
  // No time passes on the test clock: with the caller gone there is no message to wait for.
  EXPECT_EQ(b.t.clock.monotonicMs(), start);
  // The port had been opened before the carrier was found missing, so it still has to be closed.
  EXPECT_EQ(b.t.link.closes, 1);
}

// Whoever started the door (a host's script, cron) learns from the exit
// status and from one line on standard error per message what went wrong.
TEST(DoorStartup, FailuresGiveAStatusAndALineOnStandardError) {
  const std::string usage =
      "korva: usage: korva CONFIG-FILE NODE-DIRECTORY, or korva CONFIG-FILE [FILENAME.EXT] /L "
      "(korva "
      "--help)";
  // The lines are the whole of standard error, in order, so an extra line fails a case as surely
  // as a missing one.
  const struct {
    const char* name;
    std::function<void(Board&)> setUp;
    const char* tail;
    int status;
    std::vector<std::string> lines;
  } cases[] = {
      // A host's door entry with a drop file of another kind.
      {"no words",
       [](Board&) {},
       "",
       kExitUsage,
       {"korva: started with no words, and no PCBOARD.SYS or DOOR32.SYS in the current "
        "directory (icy_board: the door's drop file must be PCBOARD.SYS or DOOR32.SYS)",
        usage}},
      {"missing configuration and node directory",
       [](Board&) {},
       "none.cnf C:\\PCB\\NODE9\\",
       kExitUsage,
       {"korva: C:\\KORVA\\none.cnf not found: the program directory is C:\\KORVA, named by "
        "KORVA_PROGRAM_DIR, or give CONFIG-FILE with its directory",
        "korva: C:\\PCB\\NODE9 invalid location", usage}},
      {"missing drop file",
       [](Board& b) { b.t.files.remove("C:\\PCB\\NODE1\\PCBOARD.SYS"); },
       "korva.cnf C:\\PCB\\NODE1",
       kExitFailed,
       {"korva: Error: C:\\PCB\\NODE1\\PCBOARD.SYS (File not found)"}},
      {"configuration too old",
       [](Board& b) {
         // The board's files are already written when this runs, so the changed record must be
         // stored again.
         put(b.config, 1, int16(19));
         b.t.files.addFile("C:\\KORVA\\KORVA.CNF", b.config);
       },
       "korva.cnf C:\\PCB\\NODE1",
       kExitRefused,
       {"korva: C:\\KORVA\\korva.cnf: Config files MUST be upgraded with kvconf 2.2 before running "
        "this version!"}},
      {"link that cannot be opened",
       [](Board& b) { b.t.link.openResult = false; },
       "korva.cnf C:\\PCB\\NODE1",
       kExitFailed,
       {"korva: the caller's link could not be opened"}},
      {"caller gone at once",
       [](Board& b) { b.t.link.lost = true; },
       "korva.cnf C:\\PCB\\NODE1",
       kExitDone,
       {}},
  };
  for (const auto& c : cases) {
    Board b;
    b.writeAll();
    // Runs after writeAll, so each case starts from a complete board and breaks one thing in it.
    c.setUp(b);
    ASSERT_TRUE(b.run(c.tail)) << c.name;
    EXPECT_EQ(b.status, c.status) << c.name;
    // For the caller who is gone the list is empty: a lost line is a normal end and gives no
    // message.
    EXPECT_EQ(b.t.system.failures, c.lines) << c.name;
  }
}

// With no local screen and no caller (cron, a host's script) there is
// nobody to read a message: the run ends at once.
TEST(DoorStartup, NobodyWatchingWaitsForNoMessage) {
  const struct {
    const char* tail;
    std::function<void(Board&)> setUp;
  } cases[] = {
      {"", [](Board&) {}},
      {"korva.cnf C:\\PCB\\NODE9", [](Board&) {}},
      {"korva.cnf C:\\PCB\\NODE1", [](Board& b) { b.t.files.remove("C:\\PCB\\NODE1\\USERS.SYS"); }},
      {"korva.cnf C:\\PCB\\NODE1",
       [](Board& b) {
         // Type 0 is refused like a format that is too old.
         put(b.config, 22, std::string(1, '\0'));
         b.t.files.addFile("C:\\KORVA\\KORVA.CNF", b.config);
       }},
  };
  for (const auto& c : cases) {
    Board b;
    // Set before the run, which is to find no local screen from the start.
    b.t.display.isAttached = false;
    b.writeAll();
    c.setUp(b);
    const int64_t start = b.t.clock.monotonicMs();
    ASSERT_TRUE(b.run(c.tail)) << c.tail;
    // The wait is dropped, not the news: each of these runs still reports its trouble through the
    // status.
    EXPECT_NE(b.status, kExitDone) << c.tail;
    // Well below the five seconds a message stays up when somebody can see it.
    EXPECT_LT(b.t.clock.monotonicMs() - start, 100) << c.tail;
  }
}

// The terminal on standard I/O is the local screen until the drop file says
// a remote caller is there.
TEST(DoorStartup, RemoteCallerOnStandardIoTakesTheTerminal) {
  // The terminal is given up only when all three agree: a speed that is not LOCAL, port 0, and a
  // start that reads the drop file. Each later row changes one of them.
  const struct {
    const char* speed;
    char port;
    const char* tail;
    int givenUp;
  } cases[] = {
      {"9600 ", '0', "korva.cnf C:\\PCB\\NODE1", 1},
      {"LOCAL", '0', "korva.cnf C:\\PCB\\NODE1", 0},  // the sysop's own session
      {"9600 ", '1', "korva.cnf C:\\PCB\\NODE1", 0},  // a serial caller
      {"9600 ", '0', "korva.cnf /L", 0},              // utility mode reads no drop file
  };
  for (const auto& c : cases) {
    Board b;
    b.t.link.standardIo = true;
    put(b.drop, 19, c.speed);
    put(b.drop, 126, std::string(1, c.port));
    b.writeAll();
    // Enter alone ends the command loop, which the rounds that keep the local keyboard need in
    // order to finish.
    b.t.keyboard.type("\r");
    ASSERT_TRUE(b.run(c.tail)) << c.speed << c.port << c.tail;
    EXPECT_EQ(b.t.console.givenUp, c.givenUp) << c.speed << c.port << c.tail;
  }
}

// The sysop's keys write back the drop file that start-up read, byte for
// byte but for the flag.
TEST(HostSessionFile, TheSysopsKeysWriteBackTheDropFileRead) {
  Board b;
  b.writeAll();
  ASSERT_TRUE(b.run("korva.cnf C:\\PCB\\NODE1"));
  // The run is over, but the session is still there and keeps what start-up read, so the key can
  // be given to it directly.
  EXPECT_TRUE(b.session->terminal().handleLocalKey(-67));  // F9: the display off
  std::string expected = b.drop;
  // The drop file began with -1 for display on. Two characters replace two, so the other 142 bytes
  // must come back unchanged in their places.
  expected.replace(0, 2, " 0");
  EXPECT_EQ(b.t.files.contents("C:\\PCB\\NODE1\\PCBOARD.SYS"), expected);
}

}  // namespace
}  // namespace korva::door
