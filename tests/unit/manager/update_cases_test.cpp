// What one /UPDATE run makes of small logs, checked field by field.
#include <gtest/gtest.h>

#include <vector>

#include "common/dates.h"
#include "common/record_slots.h"
#include "common/transfer_database.h"
#include "manager/update_command_runner.h"

namespace korva::manager {
namespace {

using update_test::runCommand;

// Turns small logs, and in some tests a stored database, into bytes, passes them through
// runCommand() and compares the database that comes back. log() and database() build the input,
// and records() reads the output into Rec values, the same plain form in which the cases state
// what they expect. Apart from the file name, record fields are written and read here at fixed
// byte positions, so a change of the record layout has to be made in database() and records()
// alike. An empty string in place of a database means that none exists yet.
struct Rec {
  std::string name, uploader, uploaded;
  int32_t count;
  std::string lastDownload;
};

// Puts the number together from its highest byte down, as the lowest is stored first: 05 01 00 00
// gives 0x105, or 261. The casts to uint8_t keep bytes from 0x80 up from being sign-extended into
// the bytes above them.
int32_t get32(const std::string& s, size_t at) {
  uint32_t u = 0;
  for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<uint8_t>(s[at + i]);
  return static_cast<int32_t>(u);
}
// Low byte first, as in get32(); FF FF gives -1.
int16_t get16(const std::string& s, size_t at) {
  return static_cast<int16_t>(static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8));
}
// Day 0 stands for no date and becomes the empty text that the cases use for it.
std::string dayText(int16_t day) { return day == 0 ? "" : dayToText(day); }
// Strips blanks and nulls alike, because a given uploader is padded with blanks while a missing
// one is 25 nulls.
std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// Returns the records in file order, so comparing the result also checks where each one was
// placed. The text must hold at least the 144 header bytes, since substr() throws when its start
// lies past the end.
std::vector<Rec> records(const std::string& db) {
  std::vector<Rec> out;
  const bool markers = DatabaseHeader::parse(db).slotMarkers();
  forEachRecord(
      std::string_view(db).substr(144), markers, [&](const char* slots, size_t n, size_t) {
        // A long name spreads over several slots, so the name comes from parse(), which gets all n
        // of them. The other fields are in the first 48 bytes: uploader at 12, upload day at 37,
        // count at 39, last download day at 43.
        const std::string r(slots, 48);
        out.push_back({TransferRecord::parse(slots, n, markers).fileName, trimmed(r.substr(12, 25)),
                       dayText(get16(r, 37)), get32(r, 39), dayText(get16(r, 43))});
      });
  return out;
}

// The class an older kvdbm filed a name under: lower-case letters in '['.
int olderClassOf(const std::string& name) {
  // Unsigned, so that bytes from 0x80 up land in class 27 and not in class 0 as negative values.
  // '1' gives 0, 'G' gives 7 and 'g' gives 27.
  const auto c = static_cast<unsigned char>(name[0]);
  return c <= 64 ? 0 : c <= 90 ? c - 64 : 27;
}

// A database holding one record per name (12 bytes or fewer), in class
// order, last transfer 12-22-2026 at 14:05; with `olderClasses` grouped as
// an older kvdbm grouped them.
std::string database(const std::vector<Rec>& recs, bool olderClasses = false) {
  DatabaseHeader h;
  h.firstTransferDate = static_cast<int16_t>(textToDay("01-01-2020"));
  h.lastTransferDate = static_cast<int16_t>(textToDay("12-22-2026"));
  h.lastTransferTime = 14 * 3600 + 5 * 60;
  h.logOffset = 0;
  std::string body;
  // The records are written in the order given and are not sorted, so the caller has to list them
  // by class or the class ends will not fit them.
  for (const Rec& r : recs) {
    std::string rec = (r.name + std::string(12, ' ')).substr(0, 12);
    rec += r.uploader.empty() ? std::string(25, '\0')
                              : (r.uploader + std::string(25, ' ')).substr(0, 25);
    // Appends the lowest bytes of v, low byte first, the order in which get16() and get32() read
    // them.
    auto put = [&rec](int64_t v, int bytes) {
      for (int i = 0; i < bytes; ++i) rec += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(r.uploaded.empty() ? 0 : textToDay(r.uploaded), 2);
    put(r.count, 4);
    put(r.lastDownload.empty() ? 0 : textToDay(r.lastDownload), 2);
    // Fills the record up: 12 + 25 + 2 + 4 + 2 + 3 makes 48 bytes.
    put(0, 3);
    body += rec;
    // Raises the end of the record's own class and of those after it, so classEnd[k] counts the
    // records in classes 0 to k. GAME.ZIP, game.zip and x.zip in the older grouping give 1 from
    // class 7 to 26 and 3 at class 27.
    for (int k = olderClasses ? olderClassOf(rec) : classOf(rec); k < kClassCount; ++k)
      ++h.classEnd[k];
  }
  return h.serialize() + body;
}

// The last line is ended too; no lines at all give an empty log.
std::string log(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

bool operator==(const Rec& a, const Rec& b) {
  return a.name == b.name && a.uploader == b.uploader && a.uploaded == b.uploaded &&
         a.count == b.count && a.lastDownload == b.lastDownload;
}
// GoogleTest finds this by its name and uses it to show a Rec in a failed comparison; without it
// the message would show raw bytes.
void PrintTo(const Rec& r, std::ostream* os) {
  *os << "{" << r.name << "|" << r.uploader << "|" << r.uploaded << "|" << r.count << "|"
      << r.lastDownload << "}";
}

struct Case {
  const char* what;
  std::vector<Rec> stored;  // empty: no database yet
  std::vector<std::string> lines;
  std::vector<Rec> expected;
  bool olderClasses = false;  // the stored records grouped by an older kvdbm
};

// Some results need the sums. In the first case the second upload sets the count back to 0, and
// the one download after it makes 1. When the older names merge, 3 + 4 stored and 1 from the log
// make 8, with the uploader of the later upload. In the last case the line at 14:05 equals the
// stored last transfer and is skipped; the one at 14:06 counts, and so does the line after it
// although its date is earlier, which makes 5 + 2 = 7 and leaves 12-20-2026 as the last download.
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
    {"whole names, alike in 12 characters yet apart; four-digit years as hosts write them",
     {},
     {"(D),BOB,12-01-1926,10:00,LONGFILENAME1.ZIP,Z,0,1",
      "(D),BOB,12-02-99,10:00,LONGFILENAME2.ZIP,Z,0,1"},
     {{"LONGFILENAME1.ZIP", "", "", 1, "12-01-2026"},
      {"LONGFILENAME2.ZIP", "", "", 1, "12-02-1999"}}},
    {"one file in any case, kept as the log first wrote it; blanks after a name are no part of it",
     {},
     {"(U),ANN,12-01-26,10:00,My Long Document Name.pdf,Z,0,1",
      "(D),BOB,12-02-26,10:00,MY LONG DOCUMENT NAME.PDF,Z,0,1",
      "(D),BOB,12-02-26,10:01,game.zip  ,Z,0,1", "(D),BOB,12-02-26,10:02,GAME.ZIP,Z,0,1",
      "(D),BOB,12-02-26,10:03,Game.Zip,Z,0,1"},
     {{"game.zip", "", "", 3, "12-02-2026"},
      {"My Long Document Name.pdf", "ANN", "12-01-2026", 1, "12-02-2026"}}},
    {"names with a control byte, or past 255 bytes, are no file's",
     {},
     {"(D),BOB,12-01-26,10:00,A\x01B.ZIP,Z,0,1", "(D),BOB,12-01-26,10:00,A\tB.ZIP,Z,0,1",
      "(D),BOB,12-01-26,10:00,A" + std::string(255, 'x') + ",Z,0,1",
      "(D),BOB,12-01-26,10:00,A" + std::string(254, 'x') + ",Z,0,1"},
     {{"A" + std::string(254, 'x'), "", "", 1, "12-01-2026"}}},
    {"an older kvdbm's lower-case names move into their letter class and merge",
     {{"GAME.ZIP", "UP1", "01-01-2021", 3, "01-02-2021"},
      {"game.zip", "UP2", "02-01-2021", 4, "02-05-2021"},
      {"x.zip", "", "", 2, "03-01-2021"}},
     {"(D),BOB,12-23-26,10:00,Game.Zip,Z,0,1", "(D),BOB,12-23-26,10:01,XA.ZIP,Z,0,1"},
     {{"GAME.ZIP", "UP2", "02-01-2021", 8, "12-23-2026"},
      {"x.zip", "", "", 2, "03-01-2021"},
      {"XA.ZIP", "", "", 1, "12-23-2026"}},
     true},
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
    // No stored records must give an empty string: database({}) would make a header whose last
    // transfer is 12-22-2026, and the lines of early December would be skipped as already counted.
    std::string before = c.stored.empty() ? "" : database(c.stored, c.olderClasses);
    std::string after = runCommand(before, log(c.lines), 3);
    EXPECT_EQ(records(after), c.expected);
  }
}

TEST(UpdateCases, HeaderKeepsTheLastTransferAndTheLogLength) {
  std::string stored = database({{"A.ZIP", "OLD", "01-01-2021", 5, "01-02-2021"}});
  // The stored last transfer is 12-22-2026 at 14:05, or 50,700 seconds into the day. A line at
  // that same minute changes nothing, while one at 14:07 moves the time to 50,820.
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
    // The offset covers the whole log, including lines that were skipped as already counted.
    EXPECT_EQ(h.logOffset, static_cast<int32_t>(text.size()));
    EXPECT_EQ(dayToText(h.firstTransferDate), "01-01-2020");
    if (c.lines.empty()) {
      // With nothing to count, the records have to come back byte for byte.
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
  // Class 0 stays empty, A.ZIP ends class 1 at 1, and the last class ends at the total of 2.
  EXPECT_EQ(h.classEnd[0], 0);
  EXPECT_EQ(h.classEnd[1], 1);
  EXPECT_EQ(h.classEnd[27], 2);
}

TEST(UpdateCases, LineLongerThanAChunkIsSkipped) {
  // The middle line has the same fields as its neighbours and differs in length. B.ZIP in the
  // result shows that reading picks up again at the line after it.
  std::string text = log({"(D),BOB,12-01-26,10:00,A.ZIP,Z,0,1",
                          "(D),BOB,12-01-26,10:01,LONG.ZIP,Z,0," + std::string(40000, '9'),
                          "(D),BOB,12-01-26,10:02,B.ZIP,Z,0,1"});
  std::vector<Rec> expected = {{"A.ZIP", "", "", 1, "12-01-2026"},
                               {"B.ZIP", "", "", 1, "12-01-2026"}};
  EXPECT_EQ(records(runCommand("", text, 3)), expected);
}

}  // namespace
}  // namespace korva::manager
