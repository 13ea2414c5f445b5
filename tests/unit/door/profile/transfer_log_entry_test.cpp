/*
 * Checks how one transfer log line becomes a LogEntry, and how an entry is matched to a request.
 * Two tables feed readLogEntry, one with lines it must take and one with lines it must refuse. The
 * file name rule is tried apart from that, with namesFile on a line that TransferLineParser has
 * parsed. Selection then runs selectsLogEntry over entries which readLogEntry filled, so it relies
 * on the reading tested first.
 */
#include "door/profile/transfer_log_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korva::door {
namespace {

// The second character gives the direction, so "*U" reads as an upload just as "(U)" does. A plain
// line has 7 commas, and an eighth belongs to the caller's name. Leading blanks and tabs go from a
// field, but the caller keeps its trailing blanks while the file name loses them.
TEST(LogEntry, TheFieldsOfATransfer) {
  struct Case {
    std::string line;
    // caller, date, time, file, protocol, errors, speed
    std::vector<std::string> fields;
    bool download;
  } cases[] = {
      {"(D),JOHN DOE,03-04-93,12:30,FILE.ZIP,Z,0,2400",
       {"JOHN DOE", "03-04-93", "12:30", "FILE.ZIP", "Z", "0", "2400"},
       true},
      {"(U), \t JOHN DOE  ,03-04-1993, 12:30,\tFILE.ZIP ,Z,0,",
       {"JOHN DOE  ", "03-04-1993", "12:30", "FILE.ZIP", "Z", "0", ""},
       false},
      // A comma in the name: one name, written as it stands, and every
      // later field in its place.
      {"(D),DOE, JOHN,03-04-93,12:30,FILE.ZIP,Z,0,2400",
       {"DOE, JOHN", "03-04-93", "12:30", "FILE.ZIP", "Z", "0", "2400"},
       true},
      {"*U,,03-04-93,12:30,,,,", {"", "03-04-93", "12:30", "", "", "", ""}, false},
  };
  // One parser reads all the cases in turn, so anything it kept from the line before would show up
  // in the next case's fields.
  TransferLineParser parser;
  for (const auto& c : cases) {
    LogEntry e;
    ASSERT_TRUE(readLogEntry(parser, c.line, e)) << c.line;
    const std::vector<std::string> fields = {std::string(e.caller),   std::string(e.date),
                                             std::string(e.time),     std::string(e.fileName),
                                             std::string(e.protocol), std::string(e.errors),
                                             std::string(e.speed)};
    EXPECT_EQ(fields, c.fields) << c.line;
    EXPECT_EQ(e.download, c.download) << c.line;
  }
}

// The comma count must be 7, or 8 with one in the name, so 6 and 9 are both refused. The date must
// also be a real one: month 13 fails, and so does an empty date field.
TEST(LogEntry, LinesThatAreNoTransfer) {
  const char* lines[] = {
      "(X),JOHN DOE,03-04-93,12:30,FILE.ZIP,Z,0,2400",  // another kind of line
      "D,JOHN DOE,03-04-93,12:30,FILE.ZIP,Z,0,2400",    // no second character
      "(D),JOHN DOE,03-04-93,12:30,FILE.ZIP,Z,0",       // 6 commas
      "(D),A,B,C,03-04-93,12:30,FILE.ZIP,Z,0,2400",     // 9 commas
      "(D),JOHN DOE,13-45-93,12:30,FILE.ZIP,Z,0,2400",  // no date
      "(D),JOHN DOE,,12:30,FILE.ZIP,Z,0,2400",         "DD,JOHN ABC,1,2,ABC.ABC", "",
  };
  TransferLineParser parser;
  for (const char* line : lines) {
    LogEntry e;
    EXPECT_FALSE(readLogEntry(parser, line, e)) << line;
  }
}

// An empty name matches nothing, not even an empty field. The bytes C4 and E4 differ by 32, as a
// capital and its small letter do in ASCII, so folding case by that bit alone would wrongly make
// them equal.
TEST(LogEntry, NamesTheFileAsTheDatabaseKeysIt) {
  struct Case {
    std::string field;
    std::string name;
    bool names;
  } cases[] = {
      {"FILE.ZIP", "FILE.ZIP", true},
      {"FILE.ZIP", "FILE.ZI", false},
      {"FILE.ZIPX", "FILE.ZIP", false},
      {"FILE.ZI", "FILE.ZIP", false},
      // One name in any case; the whole name, of any length.
      {"file.zip", "FILE.ZIP", true},
      {"Game.Zip", "gAME.zIP", true},
      {"VERYLONGNAME17", "VERYLONGNAME17", true},
      {"VERYLONGNAME17", "VERYLONGNAME", false},
      {"VERYLONGNAME", "VERYLONGNAME17", false},
      {"My Long Document Name.pdf", "MY LONG DOCUMENT NAME.PDF", true},
      {"My Long Document Name.pdf", "My Long Docu", false},
      {"\xC4.ZIP", "\xE4.zip", false},  // bytes from 128 up as they are
      {"", "", false},
  };
  TransferLineParser parser;
  for (const auto& c : cases) {
    // Only the file field varies and the line always parses, so a false result comes from
    // namesFile and not from the parser.
    const std::string line = "(D),ANN,03-04-93,12:30," + c.field + ",Z,0,1";
    TransferLine t;
    ASSERT_TRUE(parser.parse(line, t));
    EXPECT_EQ(namesFile(t, c.name), c.names) << c.field << " / " << c.name;
  }
}

TEST(LogEntry, SelectionByRequest) {
  TransferLineParser parser;
  // EXPECT and not ASSERT, because a failing ASSERT returns without a value and would not compile
  // in a lambda that returns an entry.
  auto entry = [&](const std::string& line) {
    LogEntry e;
    EXPECT_TRUE(readLogEntry(parser, line, e)) << line;
    return e;
  };
  // Keep these as named strings: the entries made from them are used to the end of the test, and a
  // temporary would be gone by then.
  const std::string downText = "(D),JOHN DOE,03-04-93,12:30,FILE.ZIP,Z,0,2400";
  const std::string upText = "(U),JOHN DOE,03-04-93,12:30,FILE.ZIP,Z,0,2400";
  const std::string otherText = "(D),JANE ROE,03-04-93,12:30,JOHN DOE,Z,0,2400";
  const std::string commaText = "(D),DOE, JOHN,03-04-93,12:30,FILE.ZIP,Z,0,2400";
  const LogEntry down = entry(downText), up = entry(upText), other = entry(otherText),
                 comma = entry(commaText);
  // A profile compares the text with the file name, the other caller requests with the whole
  // caller name, and kZippy takes a line that does not hold the text at all. The JANE ROE line has
  // JOHN DOE as its file name, to catch a match made in the wrong field.
  struct Case {
    RequestKind kind;
    std::string text;
    const LogEntry* line;
    bool selected;
  } cases[] = {
      {RequestKind::kProfile, "FILE.ZIP", &down, true},
      {RequestKind::kProfile, "FILE.ZI", &down, false},
      {RequestKind::kProfile, "JOHN DOE", &down, false},
      {RequestKind::kProfile, "FILE.ZIP", &comma, true},
      {RequestKind::kZippy, "anything", &other, true},
      {RequestKind::kAllTransfers, "JOHN DOE", &down, true},
      {RequestKind::kAllTransfers, "JOHN DOE", &up, true},
      {RequestKind::kAllTransfers, "JOHN DOE", &other, false},
      {RequestKind::kAllTransfers, "JOHN", &down, false},
      {RequestKind::kAllTransfers, "DOE, JOHN", &comma, true},
      {RequestKind::kAllTransfers, "DOE", &comma, false},
      {RequestKind::kDownloads, "JOHN DOE", &down, true},
      {RequestKind::kDownloads, "JOHN DOE", &up, false},
      {RequestKind::kUploads, "JOHN DOE", &up, true},
      {RequestKind::kUploads, "JOHN DOE", &down, false},
      {RequestKind::kUploads, "JOHN DOE", &other, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(selectsLogEntry(c.kind, c.text, *c.line), c.selected)
        << "kind " << static_cast<int>(c.kind) << " text " << c.text << " line " << c.line->caller;
  }
}

}  // namespace
}  // namespace korva::door
