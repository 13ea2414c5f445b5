/*
 * Checks how the eleven lines of a DOOR32.SYS become the same drop and user values that other drop
 * files fill. door32() builds the text from the four lines that vary and fixed values for the
 * rest; readDoor32File parses it, and its second argument switches RIP off. What the format does
 * not carry has to come out as a usable default.
 */
#include "door/session/door32_file.h"

#include <gtest/gtest.h>

namespace korva::door {
namespace {

// The alias is "Jr", the security level 55, the minutes 42 and the node 3. `end` is put after each
// line, so the same caller can be written with DOS or Linux line ends.
std::string door32(const std::string& comm, const std::string& handle, const std::string& name,
                   const std::string& emulation, const std::string& end = "\r\n") {
  std::string text;
  const std::string lines[] = {comm, handle, "38400", "Mystic BBS 1.12", "7", name,
                               "Jr", "55",   "42",    emulation,         "3"};
  for (const std::string& line : lines) {
    text += line + end;
  }
  return text;
}

TEST(Door32File, TheCallerFromItsElevenLines) {
  const Door32File f = readDoor32File(door32("2", "9", "Jane Roe", "1"), false);
  EXPECT_EQ(f.comm, Door32Comm::kSocket);
  EXPECT_EQ(f.commHandle, 9);
  EXPECT_EQ(f.hostName, "Mystic BBS 1.12");
  EXPECT_EQ(f.alias, "Jr");
  // The name is put in capitals and padded to 25 characters, here 8 letters and 17 blanks.
  EXPECT_EQ(f.drop.callerName, "JANE ROE" + std::string(17, ' '));
  EXPECT_EQ(f.drop.firstName, "JANE");
  EXPECT_EQ(f.user.securityLevel, 55);
  EXPECT_EQ(f.drop.minutesLeft, 42);
  EXPECT_EQ(f.drop.nodeNumber, 3);
  EXPECT_EQ(f.drop.nodeNumberText, "3");
  EXPECT_FALSE(f.drop.localSession);
  EXPECT_EQ(f.drop.image, "") << "nothing to write back";
  // What DOOR32.SYS lacks.
  EXPECT_EQ(f.drop.downloadByteLimit, 32767 * 1024);
  EXPECT_EQ(f.user.bytesDownloaded, 0);
  EXPECT_EQ(f.user.timesOn, 0);
  EXPECT_EQ(f.user.pageLength, 23);
  EXPECT_EQ(f.user.expirationDate, 0);
  EXPECT_EQ(f.user.recordDate, "(N/A)");
  EXPECT_EQ(f.drop.conferenceNumber, 0);
}

TEST(Door32File, LinuxLinesAByteOrderMarkAndNoFinalLineEnd) {
  const Door32File crlf = readDoor32File(door32("0", "0", "Jane Roe", "1"), false);
  std::string lf = "\xEF\xBB\xBF" + door32("0", "0", "Jane Roe", "1", "\n");
  // Drops the last line feed, so the node number ends with the text itself.
  lf.pop_back();
  const Door32File f = readDoor32File(lf, false);
  EXPECT_EQ(f.comm, Door32Comm::kLocal);
  EXPECT_TRUE(f.drop.localSession);
  EXPECT_EQ(f.drop.callerName, crlf.drop.callerName);
  EXPECT_EQ(f.drop.nodeNumber, 3) << "the last line without its line end";
  const Door32File empty = readDoor32File("", false);
  EXPECT_EQ(empty.drop.nodeNumber, 0);
  EXPECT_EQ(empty.drop.nodeNumberText, "");
}

TEST(Door32File, EmulationAndCommType) {
  struct Case {
    const char* emulation;
    bool ansi, rip;
    const char* letter;
  };
  // Emulation 3 turns on ANSI as well as RIP, and its letter R wins over G. Value 2 is treated
  // like plain text.
  const Case cases[] = {{"0", false, false, "N"},
                        {"1", true, false, "G"},
                        {"2", false, false, "N"},
                        {"3", true, true, "R"},
                        {"4", true, false, "G"}};
  for (const Case& c : cases) {
    const Door32File f = readDoor32File(door32("1", "4", "A B", c.emulation), false);
    EXPECT_EQ(f.drop.ansiCapable, c.ansi) << c.emulation;
    EXPECT_EQ(f.drop.colorGraphics, c.ansi) << c.emulation;
    EXPECT_EQ(f.drop.ripGraphics, c.rip) << c.emulation;
    EXPECT_EQ(f.drop.displayModeLetter, c.letter) << c.emulation;
    EXPECT_EQ(f.drop.comPort, 1) << "a serial line is COM1";
  }
  EXPECT_FALSE(readDoor32File(door32("2", "4", "A B", "3"), true).drop.ripGraphics);
}

TEST(Door32File, AnAliasWhenThereIsNoRealName) {
  // The empty sixth line makes the reader fall back on the seventh, in capitals and padded like a
  // real name.
  EXPECT_EQ(readDoor32File(door32("2", "4", "", "1"), false).drop.callerName.substr(0, 3), "JR ");
}

}  // namespace
}  // namespace korva::door
