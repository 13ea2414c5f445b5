/*
 * Checks the readers that turn a host's files into session values: the PCBOARD.SYS image, the
 * lines of PCBOARD.DAT, a conference record and a user block. The binary images are built at
 * 1-based positions with numbers stored low byte first, and the tests change single fields to see
 * what each reader makes of them. Further tests cover what is derived from these values, such as
 * the node's caller log, printer use, security after a subscription, estimated speed, default
 * colour and day numbers. Short or empty input has to yield defaults instead of failing.
 */
#include "door/session/host_files.h"

#include <gtest/gtest.h>

#include <map>

#include "common/conference_file.h"
#include "door/session/host_days.h"
#include "door/session/session_values.h"

namespace korva::door {
namespace {

// A PCBOARD.SYS image as a host writes it, changed at 1-based positions.
struct DropImage {
  std::string bytes;
  // The size has to be at least 144, because the last field set here fills positions 143 and 144.
  // Byte strings that hold a zero are given with their length; without it they would end at the
  // first zero byte.
  explicit DropImage(size_t size = 144) : bytes(size, ' ') {
    set(1, "-1 0-1 0 -1Y");
    set(19, "9600 ");
    set(85, "JOHN DOE");
    set(110, std::string("\x3C\x00\x01", 3));  // 60 minutes, node 1
    set(126, "1");
    set(128, std::string("\x00\x01", 2));
    set(143, std::string("\x02\x00", 2));
  }
  // Overwrites as many bytes as `b` has, so the fields behind it keep their positions. A value
  // that runs past the end lengthens the image.
  DropImage& set(size_t pos, const std::string& b) {
    bytes.replace(pos - 1, b.size(), b);
    return *this;
  }
};

DropFile read(const DropImage& f, bool noRip = false) { return readDropFile(f.bytes, noRip); }

TEST(HostSessionImage, ReadsTheFields) {
  DropImage f;
  // The bytes 10 00 are 16, low byte first, and the field counts in KB: 16 * 1024 = 16384 bytes.
  f.set(26, "JOHN           ").set(64, std::string("\x10\x00", 2)).set(81, "GER ");
  const DropFile s = read(f);
  EXPECT_EQ(s.image, f.bytes);
  // The flags come from the first twelve characters, "-1 0-1 0 -1Y": two each for display,
  // printer, page bell and alarm, where "-1" is on and " 0" is off, then one for the sysop flag,
  // two for error correction and one for colour.
  EXPECT_TRUE(s.displayOn);
  EXPECT_FALSE(s.printerOn);
  EXPECT_TRUE(s.pageBell);
  EXPECT_FALSE(s.callerAlarm);
  EXPECT_EQ(s.sysopFlagChar, ' ');
  EXPECT_TRUE(s.errorCorrected);
  EXPECT_TRUE(s.colorGraphics);
  EXPECT_EQ(s.connectSpeedText, "9600 ");
  EXPECT_EQ(s.firstName, "JOHN");
  EXPECT_EQ(s.downloadByteLimit, 16 * 1024);
  EXPECT_EQ(s.nameSuffix, "GER");
  // The full name keeps the blanks of its 25-character field, while the first name is trimmed.
  EXPECT_EQ(s.callerName, "JOHN DOE" + std::string(17, ' '));
  EXPECT_EQ(s.minutesLeft, 60);
  EXPECT_EQ(s.nodeNumber, 1);
  EXPECT_EQ(s.nodeNumberText, "1");
  EXPECT_EQ(s.comPort, 1);
  EXPECT_TRUE(s.ansiCapable);
  EXPECT_EQ(s.conferenceNumber, 2);
  EXPECT_FALSE(s.localSession);
  EXPECT_EQ(s.displayModeLetter, "G");
}

TEST(HostSessionImage, LocalSpeedTexts) {
  struct Case {
    const char* speed;
    bool local, localCaller;
  };
  // Both spellings make the session local, but only the one in capitals marks a local caller. A
  // network connection such as "Telne" is not local.
  const Case cases[] = {{"LOCAL", true, true},
                        {"Local", true, false},
                        {"Telne", false, false},
                        {"SSH  ", false, false},
                        {"38400", false, false}};
  for (const Case& c : cases) {
    const DropFile s = read(DropImage().set(19, c.speed));
    EXPECT_EQ(s.localSession, c.local) << c.speed;
    EXPECT_EQ(s.localCaller, c.localCaller) << c.speed;
  }
}

TEST(HostSessionImage, NodeNumberAndItsWidth) {
  DropImage big(148);
  // FF at position 112 sends the reader to the wide field at 147, where 2C 01 is 0x012C = 300.
  big.set(112, "\xFF").set(147, std::string("\x2C\x01", 2));
  const DropFile s300 = read(big);
  EXPECT_EQ(s300.nodeNumber, 300);
  EXPECT_EQ(s300.nodeNumberText, "300");
  EXPECT_EQ(s300.nodeWidth, 3);

  const DropFile none = read(DropImage().set(112, std::string(1, '\0')));
  EXPECT_EQ(none.nodeNumberText, "");
  // Node 0 has no number text, but its width is still 2.
  EXPECT_EQ(none.nodeWidth, 2);
}

// Only bytes after 144 hold a node field: Synchronet's 144 bytes end with
// the sub-board at 143-144, which is no node number.
TEST(HostSessionImage, NodeFieldOnlyAfterPosition144) {
  DropImage synchronet(144);
  synchronet.set(112, "\xFF").set(143, std::string("\x03\x00", 2));
  const DropFile s = read(synchronet);
  EXPECT_EQ(s.nodeNumber, 255);
  EXPECT_EQ(s.nodeNumberText, "255");
  EXPECT_EQ(s.conferenceNumber, 3);
  DropImage icy(148);
  icy.set(112, "\xFF").set(147, std::string("\x00\x01", 2));
  // The bytes 00 01 are 256, low byte first; this node does not fit the single byte at 112.
  EXPECT_EQ(read(icy).nodeNumber, 256);
}

// PCBoard writes the port as its digit, icy_board as a byte.
TEST(HostSessionImage, ComPortAsCharacterOrByte) {
  // The zero byte is built with a count because "\0" would become an empty string. set() would
  // then replace nothing and leave the "1" of the constructor in place.
  const std::pair<std::string, int> cases[] = {{"1", 1},    {"0", 0},    {"4", 4},
                                               {"\x01", 1}, {"\x08", 8}, {std::string(1, '\0'), 0}};
  for (const auto& [byte, port] : cases) {
    EXPECT_EQ(read(DropImage().set(126, byte)).comPort, port) << int(byte[0]);
  }
}

TEST(HostSessionImage, ConferenceIsUnsigned) {
  // Read as a signed number, FF FF would be -1.
  EXPECT_EQ(read(DropImage().set(143, "\xFF\xFF")).conferenceNumber, 65535);
}

TEST(HostSessionImage, RipAndDisplayModeLetter) {
  struct Case {
    char colour, rip, ansi;
    bool noRip;
    bool ripOn;
    const char* letter;
  };
  // RIP values 2 and 3 turn RIP on, 1 and 4 do not. R comes first, even without ANSI; G needs both
  // colour and ANSI; A is ANSI without colour; and colour alone gives N, as the row 'Y', 0, 0
  // shows.
  const Case cases[] = {
      {'N', 2, 1, false, true, "R"},  {'N', 3, 1, false, true, "R"}, {'N', 1, 1, false, false, "A"},
      {'N', 4, 1, false, false, "A"}, {'Y', 2, 1, true, false, "G"}, {'Y', 0, 0, false, false, "N"},
      {'Y', 2, 0, false, true, "R"},
  };
  for (const Case& c : cases) {
    DropImage f;
    // The braces build a string of two characters, for positions 128 and 129. With parentheses the
    // first value would be taken as a repeat count.
    f.set(12, std::string(1, c.colour)).set(128, std::string{c.rip, c.ansi});
    const DropFile s = read(f, c.noRip);
    EXPECT_EQ(s.ripGraphics, c.ripOn) << int(c.rip);
    EXPECT_EQ(s.displayModeLetter, c.letter) << c.colour << int(c.rip) << int(c.ansi);
  }
}

TEST(HostSessionImage, ShortFileReadsMissingFieldsAsZero) {
  // Four bytes reach the display and printer flags and no further, so the remaining fields come
  // out as zero, false or empty.
  const DropFile s = readDropFile("-1 0", false);
  EXPECT_TRUE(s.displayOn);
  EXPECT_EQ(s.conferenceNumber, 0);
  EXPECT_EQ(s.callerName, "");
  EXPECT_FALSE(s.localSession);
  EXPECT_EQ(readDropFile("", false).nodeNumber, 0);
}

// Lines not named in `text` get "x" and their number, so a reader that is off by one line picks up
// a value that stands out.
std::string hostConfig(int lines, const std::map<int, std::string>& text, bool lastCr = true) {
  std::string out;
  for (int i = 1; i <= lines; ++i) {
    auto it = text.find(i);
    out += it == text.end() ? "x" + std::to_string(i) : it->second;
    if (i < lines || lastCr) out += "\r\n";
  }
  return out;
}

TEST(HostConfigLines, KeepsTheLinesTheDoorUses) {
  // The odd values test the conversions: "Port" is put in capitals, "  1" is read past its blanks,
  // "abc" counts as 0, and "D-F" is a range that includes E. The blank after FSEC is kept.
  const HostConfig s = readHostConfig(hostConfig(210, {{30, "C:\\PCB\\CALLER"},
                                                       {31, "C:\\PCB\\CNAMES"},
                                                       {33, "C:\\PCB\\FSEC "},
                                                       {52, "Port"},
                                                       {57, "  1"},
                                                       {81, "-1"},
                                                       {89, "abc"},
                                                       {96, ".ZIP"},
                                                       {110, "33"},
                                                       {111, "1"},
                                                       {119, "0"},
                                                       {158, "5"},
                                                       {159, "3E8"},
                                                       {203, "  D-F  "}}));
  EXPECT_EQ(s.callerLogPath, "C:\\PCB\\CALLER");
  EXPECT_EQ(s.conferenceFilePath, "C:\\PCB\\CNAMES.@@@");
  EXPECT_EQ(s.fileSecurityListPath, "C:\\PCB\\FSEC ");
  EXPECT_EQ(s.portText, "PORT");
  EXPECT_EQ(s.noFlowControl, 1);
  EXPECT_EQ(s.subscriptionMode, -1);
  EXPECT_EQ(s.keyboardTimeoutMinutes, 0);
  EXPECT_EQ(s.defaultExtension, ".ZIP");
  EXPECT_EQ(s.inputColorCode, 33);
  EXPECT_EQ(s.inputColorBright, 1);
  EXPECT_EQ(s.printerPort, 0);
  EXPECT_EQ(s.highPortIrq, 5);
  EXPECT_EQ(s.highPortBaseText, "3E8");
  EXPECT_TRUE(s.slowDrives.contains('E'));
  EXPECT_FALSE(s.slowDrives.contains('C'));
}

TEST(HostConfigLines, LastLineWithoutCrIsNotSeen) {
  EXPECT_EQ(readHostConfig(hostConfig(96, {{96, ".ARJ"}}, false)).defaultExtension, "");
  EXPECT_EQ(readHostConfig(hostConfig(96, {{96, ".ARJ"}}, true)).defaultExtension, ".ARJ");
  const HostConfig empty = readHostConfig("");
  EXPECT_EQ(empty.callerLogPath, "");
  EXPECT_EQ(empty.inputColorCode, 37) << "the host's default input colour";
}

// PCBOARD.DAT saved by a Linux editor reads as its DOS twin.
TEST(HostConfigLines, LfLinesAsCrLfLines) {
  const std::map<int, std::string> lines = {
      {30, "/srv/bbs/CALLER"}, {31, "/srv/bbs/CNAMES"}, {89, "7"}, {96, ".ARJ"}, {203, " C "}};
  std::string lf = hostConfig(210, lines);
  for (size_t at = lf.find("\r\n"); at != std::string::npos; at = lf.find("\r\n", at))
    lf.erase(at, 1);
  const HostConfig dos = readHostConfig(hostConfig(210, lines));
  const HostConfig fromLf = readHostConfig(lf);
  EXPECT_EQ(fromLf.callerLogPath, "/srv/bbs/CALLER");
  EXPECT_EQ(fromLf.conferenceFilePath, dos.conferenceFilePath);
  EXPECT_EQ(fromLf.keyboardTimeoutMinutes, 7);
  EXPECT_EQ(fromLf.defaultExtension, ".ARJ");
  EXPECT_TRUE(fromLf.slowDrives.contains('C'));
  EXPECT_FALSE(fromLf.slowDrives.contains('D'));
  EXPECT_TRUE(dos.slowDrives.contains('C'));
}

TEST(HostDerivedValues, NodeNumberOnCallerLogAndPrinter) {
  SessionValues v;
  v.host.config.callerLogPath = "C:\\PCB\\CALLER";
  v.host.drop.nodeNumber = 12;
  v.host.drop.nodeNumberText = "12";
  v.host.drop.printerOn = true;
  v.host.config.printerPort = 1;
  // The node number is appended as text: CALLER and "12" give CALLER12. In the second set of
  // values that text is empty and the name stays as it is.
  EXPECT_EQ(nodeCallerLog(v.host.config, v.host.drop), "C:\\PCB\\CALLER12");
  // Printing needs three things at once: the host's printer flag, a printer port other than 0, and
  // no NOLPT on the command line. The checks below take away one at a time.
  EXPECT_TRUE(callerSetupOf(v).flags.printerOn);
  v.commandLine.noPrinter = true;  // "NOLPT"
  EXPECT_FALSE(callerSetupOf(v).flags.printerOn);

  SessionValues t;
  t.host.config.callerLogPath = "LOG";
  t.host.drop.printerOn = true;
  EXPECT_EQ(nodeCallerLog(t.host.config, t.host.drop), "LOG");
  EXPECT_FALSE(callerSetupOf(t).flags.printerOn) << "no printer port";
}

TEST(ConferenceRecord, PathEndsAtTheFirstNul) {
  std::string record(600, 'x');
  // The path has 17 characters, so its NUL lands at offset 515 + 17 = 532. That is why a record
  // cut at 540 still gives the path and one cut at 530 does not. The bytes after the NUL must not
  // show up.
  record.replace(515, 33, std::string("C:\\PCB\\DLPATH.LST\0junk", 22));
  EXPECT_EQ(pathListFileOf(record), "C:\\PCB\\DLPATH.LST");
  // An unended field gives no path at all, not its first 33 bytes.
  EXPECT_EQ(pathListFileOf(std::string(600, 'x')), "") << "no NUL in the 33 bytes";
  EXPECT_EQ(pathListFileOf(""), "") << "record beyond the end of the file";
  EXPECT_EQ(pathListFileOf(record.substr(0, 540)), "C:\\PCB\\DLPATH.LST");
  EXPECT_EQ(pathListFileOf(record.substr(0, 530)), "") << "record cut before the NUL";
}

TEST(UserBlock, ReadsFieldsAndShortBlocks) {
  std::string block(218, '\0');
  // Takes 1-based positions like DropImage, which keeps them comparable across the tests.
  auto set = [&](size_t pos, const std::string& b) { block.replace(pos - 1, b.size(), b); };
  set(93, std::string("\x67\x86", 2));  // 34407
  set(106, std::string("\xFE\xFF", 2));
  set(108, std::string("\xE8\xFD", 2));
  set(115, std::string("\x00\x00\x01\x80", 4));
  set(183, std::string("\x10\x27", 2));
  set(185, std::string("\x0A\x00", 2));
  const UserRecord s = readUserBlock(block);
  EXPECT_EQ(s.recordDate, "(03-15-94)");
  // The level is signed and the count of calls is not: FE FF is -2 here, while E8 FD is 65000 and
  // would be -536 as a signed number.
  EXPECT_EQ(s.securityLevel, -2);
  EXPECT_EQ(s.timesOn, 65000);
  // Nothing was written for the page length; a zero there becomes 23.
  EXPECT_EQ(s.pageLength, 23);
  EXPECT_EQ(s.bytesDownloaded, static_cast<int32_t>(0x80010000u));
  EXPECT_EQ(s.expirationDate, 10000);
  EXPECT_EQ(s.expiredSecurity, 10);

  const UserRecord shortBlock = readUserBlock(block.substr(0, 110) + "\x30");
  EXPECT_EQ(shortBlock.securityLevel, -2);
  EXPECT_EQ(shortBlock.pageLength, 23) << "position 110 is past a 110-byte block";
  EXPECT_EQ(shortBlock.expirationDate, 0);
  EXPECT_EQ(readUserBlock("").recordDate, "(01-01-00)") << "a record date of 0";

  // The length sits in the seventh and eighth bytes, DA 00 = 218. A header too short to hold them
  // gives 0.
  EXPECT_EQ(blockLengthOf(std::string(6, ' ') + std::string("\xDA\x00", 2)), 218);
  EXPECT_EQ(blockLengthOf("short"), 0);
}

// Synchronet's expiry of a user without one is 1 January 1970: none.
TEST(UserBlock, ExpiryOf1970IsNone) {
  std::string block(218, '\0');
  // This replace counts from 0, so 182 is position 183, the expiry date. The next two set the
  // security level to 20 and the level after expiry to 10.
  block.replace(182, 2, std::string("\xE0\x63", 2));  // 25568
  block.replace(105, 2, std::string("\x14\x00", 2));
  block.replace(184, 2, std::string("\x0A\x00", 2));
  const UserRecord user = readUserBlock(block);
  EXPECT_EQ(user.expirationDate, 0);
  // With the date read as none, the level stays 20 although day 25568 lies long before today.
  EXPECT_EQ(securityAfterSubscription(user, 1, 46012), 20);
  block.replace(182, 2, std::string("\xE1\x63", 2));  // 25569, a day later, is a date
  EXPECT_EQ(securityAfterSubscription(readUserBlock(block), 1, 46012), 10);
}

TEST(SubscriptionRule, OnlyAnEndedSubscriptionLowersTheLevel) {
  struct Case {
    int32_t mode;
    uint16_t expires;
    int32_t today;
    int16_t expected;
  };
  // The last day still counts: expiry 34407 on day 34407 keeps level 100, and 34406 lowers it to
  // 10. An expiry of 0 means no end, mode 0 switches the rule off, and -1 switches it on just as 1
  // does.
  const Case cases[] = {{1, 34406, 34407, 10},
                        {1, 34407, 34407, 100},
                        {1, 0, 34407, 100},
                        {0, 34406, 34407, 100},
                        {-1, 34000, 34407, 10}};
  for (const Case& c : cases) {
    UserRecord user;
    user.expirationDate = c.expires;
    user.securityLevel = 100;
    user.expiredSecurity = 10;
    EXPECT_EQ(securityAfterSubscription(user, c.mode, c.today), c.expected)
        << c.mode << " " << c.expires;
  }
}

TEST(EstimatedCps, ByConnectSpeed) {
  struct Case {
    const char* speed;
    bool corrected;
    int32_t cps;
  };
  // Speeds are compared as whole numbers after trimming, so " 2400" is known and "3000" is not
  // taken for 300. Text and unlisted speeds give 960. For 2400 the error correction matters: 260
  // with it, 218 without.
  const Case cases[] = {{"300", false, 25},     {"1200", false, 110},   {"2400", true, 260},
                        {"2400", false, 218},   {"4800", false, 470},   {"7200", false, 720},
                        {"9600", true, 998},    {"12000", false, 1200}, {"14400", false, 1432},
                        {"16800", false, 1610}, {"19200", false, 1688}, {"38400", false, 3840},
                        {"LOCAL", false, 960},  {"Telne", false, 960},  {"SSH  ", false, 960},
                        {"3000", false, 960},   {" 2400", false, 218}};
  for (const Case& c : cases) {
    EXPECT_EQ(estimatedCps(c.speed, c.corrected), c.cps) << c.speed;
  }
}

TEST(HostDefaultColor, FromTheHostsInputColour) {
  HostConfig c;
  c.inputColorCode = 33;
  c.inputColorBright = 1;
  // The host's codes are ANSI colours, the result a PC attribute with red and blue in other
  // places. Yellow, 33, becomes 6, and bright adds 8, which makes 14; blue, 34, becomes 1.
  EXPECT_EQ(hostDefaultColor(c, false), 6 + 8);
  c.inputColorCode = 34;
  c.inputColorBright = 0;
  EXPECT_EQ(hostDefaultColor(c, false), 1);
  c.inputColorCode = 0;
  // A code outside the colour range falls back to 7, light grey.
  EXPECT_EQ(hostDefaultColor(c, false), 7);
  c.inputColorCode = 31;
  // With true as the second argument the host's colour is ignored; red, 31, would otherwise give
  // 4.
  EXPECT_EQ(hostDefaultColor(c, true), 7);
}

TEST(HostDays, TextAndToday) {
  struct Case {
    uint16_t day;
    const char* text;
  };
  // Day 60 is 1 March 1900 and a day of 0 reads as 1 January, which fits a count with a leap day
  // in 1900: 31 + 29 = 60. By the same count 100 years are 36500 + 25 = 36525 days, the first day
  // of 2000. The year has two digits, so days 60 and 36585 give the same text.
  const Case cases[] = {{34407, "03-15-94"}, {36525, "01-01-00"}, {36585, "03-01-00"},
                        {36584, "02-29-00"}, {60, "03-01-00"},    {65535, "06-05-79"},
                        {46012, "12-22-25"}};
  for (const Case& c : cases) EXPECT_EQ(hostDayToText(c.day), c.text) << c.day;

  struct Date {
    int y, m, d;
    int32_t day;
  };
  // The way back has to land on the same numbers as the table above, or expiry dates would be
  // compared with a shifted today. The last date gives 73049, which is more than 16 bits hold, so
  // today is kept in 32.
  const Date dates[] = {{1994, 3, 15, 34407}, {2000, 1, 1, 36525}, {2000, 2, 29, 36584},
                        {2000, 3, 1, 36585},  {1900, 3, 1, 60},    {2099, 12, 31, 73049}};
  for (const Date& d : dates) {
    platform::DateTime t;
    t.year = d.y;
    t.month = d.m;
    t.day = d.d;
    EXPECT_EQ(todayAsHostDay(t), d.day) << d.y << "-" << d.m << "-" << d.d;
  }
}

}  // namespace
}  // namespace korva::door
