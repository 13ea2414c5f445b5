// What one /UPDATE run makes of small logs, checked field by field.
#include <gtest/gtest.h>

#include <vector>

#include "common/dates.h"
#include "common/transfer_database.h"
#include "manager/update_command_runner.h"

namespace korva::manager {
namespace {

using update_test::runCommand;

// A record in readable form: padding removed, dates as MM-DD-YYYY text, and "" for a date or
// uploader that is not set.
struct Rec {
  std::string name, uploader, uploaded;
  int32_t count;
  std::string lastDownload;
};

int32_t get32(const std::string& s, size_t at) {
  uint32_t u = 0;
  // Starts at the highest byte, as the file stores the lowest first. The unsigned casts keep bytes
  // above 127 from spreading their sign into the rest.
  for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<uint8_t>(s[at + i]);
  return static_cast<int32_t>(u);
}
int16_t get16(const std::string& s, size_t at) {
  return static_cast<int16_t>(static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8));
}
// Day 0 stands for no date and must not be converted.
std::string dayText(int16_t day) { return day == 0 ? "" : dayToText(day); }
// Strips both blanks and zero bytes: names are padded with blanks, while an unset uploader is 25
// zero bytes.
std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

std::vector<Rec> records(const std::string& db) {
  std::vector<Rec> out;
  // Records follow the 144-byte header. Within the 48 bytes the name is at 0, the uploader at 12,
  // the upload day at 37, the count at 39 and the last download day at 43. An incomplete record at
  // the end is not read.
  for (size_t at = 144; at + 48 <= db.size(); at += 48)
    out.push_back({trimmed(db.substr(at, 12)), trimmed(db.substr(at + 12, 25)),
                   dayText(get16(db, at + 37)), get32(db, at + 39), dayText(get16(db, at + 43))});
  return out;
}

// A database holding one record per name, in class order, last transfer
// 12-22-2026 at 14:05.
std::string database(const std::vector<Rec>& recs) {
  // The records are written in the order given and not sorted, so the caller must pass them in
  // class order or the class ends will not match.
  DatabaseHeader h;
  h.firstTransferDate = static_cast<int16_t>(textToDay("01-01-2020"));
  h.lastTransferDate = static_cast<int16_t>(textToDay("12-22-2026"));
  h.lastTransferTime = 14 * 3600 + 5 * 60;
  // No part of the log counts as read yet, so the stored last transfer decides which lines are
  // new.
  h.logOffset = 0;
  std::string body;
  for (const Rec& r : recs) {
    std::string rec = (r.name + std::string(12, ' ')).substr(0, 12);
    rec += r.uploader.empty() ? std::string(25, '\0')
                              : (r.uploader + std::string(25, ' ')).substr(0, 25);
    auto put = [&rec](int64_t v, int bytes) {
      // Low byte first, matching get16 and get32.
      for (int i = 0; i < bytes; ++i) rec += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(r.uploaded.empty() ? 0 : textToDay(r.uploaded), 2);
    put(r.count, 4);
    put(r.lastDownload.empty() ? 0 : textToDay(r.lastDownload), 2);
    // Three bytes complete the record: 12 + 25 + 2 + 4 + 2 + 3 = 48.
    put(0, 3);
    body += rec;
    // A record raises the end of its own class and of those after it, which makes the ends running
    // totals. A.ZIP and B.ZIP give 0 for class 0, 1 for class 1 and 2 from class 2 on.
    for (int k = classOf(rec); k < kClassCount; ++k) ++h.classEnd[k];
  }
  return h.serialize() + body;
}

std::string log(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

bool operator==(const Rec& a, const Rec& b) {
  return a.name == b.name && a.uploader == b.uploader && a.uploaded == b.uploaded &&
         a.count == b.count && a.lastDownload == b.lastDownload;
}
// The test library finds this through the namespace of Rec and prints the fields when a comparison
// fails.
void PrintTo(const Rec& r, std::ostream* os) {
  *os << "{" << r.name << "|" << r.uploader << "|" << r.uploaded << "|" << r.count << "|"
      << r.lastDownload << "}";
}

struct Case {
  const char* what;
  std::vector<Rec> stored;  // empty: no database yet
  std::vector<std::string> lines;
  std::vector<Rec> expected;
};

// An upload replaces uploader and date and sets the count to 0, so in the first case just the
// download after CAT's upload remains. One extra comma is taken as part of the user name, two make
// the line malformed. In the last case the lines up to 12-22 14:05 are skipped; from 14:06 on
// lines count even if dated earlier, which gives 5 + 2 = 7 and a last download of 12-20.
const std::vector<Case> kCases = {
    {"an upload restarts the counts",
     {},
     {"(U),ANN,12-01-26,10:00,A.ZIP,Z,0,2400", "(D),BOB,12-02-26,10:00,A.ZIP,Z,0,2400",
      "(D),BOB,12-03-26,10:00,A.ZIP,Z,0,2400", "(U),CAT,12-04-26,10:00,A.ZIP,Z,0,2400",
      "(D),BOB,12-05-26,10:00,A.ZIP,Z,0,2400"},
     {{"A.ZIP", "CAT", "12-04-2026", 1, "12-05-2026"}}},
    {"downloads of a file never uploaded; a user name with a comma",
     {},
     {"(D),BOB,12-01-26,10:00,B.ZIP,Z,0,2400", "(U),SMITH, JOHN,12-01-26,10:01,C.ZIP,Z,0,2400"},
     {{"B.ZIP", "", "", 1, "12-01-2026"}, {"C.ZIP", "SMITH,JOHN", "12-01-2026", 0, ""}}},
    {"malformed lines and other directions are not counted",
     {},
     {"(D),BOB,12-01-26,10:00,B.ZIP,Z,0", "(D),A,B,C,12-01-26,10:00,B.ZIP,Z,0,1",
      "(X),BOB,12-01-26,10:00,X.ZIP,Z,0,2400", "(D),BOB,13-01-26,10:00,B.ZIP,Z,0,2400",
      "(D),BOB,12-01-26,10:00,B.ZIP,Z,0,2400"},
     {{"B.ZIP", "", "", 1, "12-01-2026"}}},
    {"names are cut to 12 characters; four-digit years as hosts write them",
     {},
     {"(D),BOB,12-01-1926,10:00,LONGFILENAME1.ZIP,Z,0,1",
      "(D),BOB,12-02-99,10:00,LONGFILENAME2.ZIP,Z,0,1"},
     {{"LONGFILENAME", "", "", 2, "12-02-1999"}}},
    {"stored records stay in place, new ones join their class in order",
     {{"1ST.ZIP", "OLD", "01-01-2021", 5, "01-02-2021"}, {"BETA.ZIP", "", "", 2, "01-02-2021"}},
     {"(D),BOB,12-23-26,10:00,zeta.zip,Z,0,1", "(D),BOB,12-23-26,10:01,BETA.ZIP,Z,0,1",
      "(U),ANN,12-23-26,10:02,ALPHA.ZIP,Z,0,1", "(D),BOB,12-23-26,10:03,1ST.ZIP,Z,0,1",
      "(D),BOB,12-23-26,10:04,BB.ZIP,Z,0,1"},
     {{"1ST.ZIP", "OLD", "01-01-2021", 6, "12-23-2026"},
      {"ALPHA.ZIP", "ANN", "12-23-2026", 0, ""},
      {"BETA.ZIP", "", "", 3, "12-23-2026"},
      {"BB.ZIP", "", "", 1, "12-23-2026"},
      {"zeta.zip", "", "", 1, "12-23-2026"}}},
    {"lines up to the stored last transfer are skipped, later ones counted",
     {{"A.ZIP", "OLD", "01-01-2021", 5, "01-02-2021"}},
     {"(D),BOB,12-21-26,23:00,A.ZIP,Z,0,1", "(D),BOB,12-22-26,14:05,A.ZIP,Z,0,1",
      "(D),BOB,12-22-26,14:06,A.ZIP,Z,0,1", "(D),BOB,12-20-26,09:00,A.ZIP,Z,0,1"},
     {{"A.ZIP", "OLD", "01-01-2021", 7, "12-20-2026"}}},
};

TEST(UpdateCases, FoldsTheLogIntoRecords) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Empty text stands for a database that does not exist yet.
    std::string before = c.stored.empty() ? "" : database(c.stored);
    std::string after = runCommand(before, log(c.lines), 3);
    EXPECT_EQ(records(after), c.expected);
  }
}

// The stored last transfer moves forward only: a line at the same minute leaves it alone, and with
// lines of 12-24 and 12-23 the 12-24 one stays. The date of the first transfer is kept.
TEST(UpdateCases, HeaderKeepsTheLastTransferAndTheLogLength) {
  std::string stored = database({{"A.ZIP", "OLD", "01-01-2021", 5, "01-02-2021"}});
  struct {
    std::vector<std::string> lines;
    std::string last;
    int32_t lastTime;
  } cases[] = {
      {{}, "12-22-2026", 14 * 3600 + 5 * 60},  // empty log: dates kept
      {{"(D),BOB,12-22-26,14:05,A.ZIP,Z,0,1"}, "12-22-2026", 14 * 3600 + 5 * 60},
      {{"(D),BOB,12-22-26,14:07,A.ZIP,Z,0,1"}, "12-22-2026", 14 * 3600 + 7 * 60},
      // The newest line read, whatever the order of the lines.
      {{"(D),BOB,12-24-26,08:30,A.ZIP,Z,0,1", "(D),BOB,12-23-26,09:00,A.ZIP,Z,0,1"},
       "12-24-2026",
       8 * 3600 + 30 * 60},
  };
  for (const auto& c : cases) {
    std::string text = log(c.lines);
    std::string after = runCommand(stored, text, 2);
    DatabaseHeader h = DatabaseHeader::parse(after.substr(0, 144));
    EXPECT_EQ(dayToText(h.lastTransferDate), c.last);
    EXPECT_EQ(h.lastTransferTime, c.lastTime);
    // The offset covers the whole log, skipped lines included.
    EXPECT_EQ(h.logOffset, static_cast<int32_t>(text.size()));
    EXPECT_EQ(dayToText(h.firstTransferDate), "01-01-2020");
    if (c.lines.empty()) {
      // With nothing to count, the records must stay the same byte for byte.
      EXPECT_EQ(after.substr(144), stored.substr(144));
    }
  }
}

TEST(UpdateCases, NewDatabaseStartsAtTheFirstLine) {
  std::string after = runCommand(
      "", log({"(D),BOB,03-04-25,10:00,A.ZIP,Z,0,1", "(D),BOB,03-05-25,11:00,B.ZIP,Z,0,1"}), 3);
  DatabaseHeader h = DatabaseHeader::parse(after.substr(0, 144));
  EXPECT_EQ(h.formatVersion, 210);
  EXPECT_EQ(dayToText(h.firstTransferDate), "03-04-2025");
  EXPECT_EQ(dayToText(h.lastTransferDate), "03-05-2025");
  // A.ZIP belongs to class 1 and B.ZIP to a later one, so class 0 ends at 0, class 1 at 1, and
  // index 27 holds the total of 2.
  EXPECT_EQ(h.classEnd[0], 0);
  EXPECT_EQ(h.classEnd[1], 1);
  EXPECT_EQ(h.classEnd[27], 2);
}

TEST(UpdateCases, LineLongerThanAChunkIsSkipped) {
  // The long line stands between two good ones: A.ZIP shows that earlier counts survive it, B.ZIP
  // that reading resumes right after its line end.
  std::string text = log({"(D),BOB,12-01-26,10:00,A.ZIP,Z,0,1",
                          "(D),BOB,12-01-26,10:01,LONG.ZIP,Z,0," + std::string(40000, '9'),
                          "(D),BOB,12-01-26,10:02,B.ZIP,Z,0,1"});
  std::vector<Rec> expected = {{"A.ZIP", "", "", 1, "12-01-2026"},
                               {"B.ZIP", "", "", 1, "12-01-2026"}};
  EXPECT_EQ(records(runCommand("", text, 3)), expected);
}

}  // namespace
}  // namespace korva::manager
