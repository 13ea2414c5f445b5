/*
 * Drives uploaderReport() through a door on test doubles and checks what the caller is sent: which
 * uploads are listed, in what order, and which values are withheld. A test builds a database
 * image, sets levels, free memory and page length, queues the caller's answers, runs the report
 * and searches the captured output. Answers are queued in the order the questions come, so a
 * setting that drops a question shifts the later ones. Sort capacity, sorting and row layout are
 * also tested by direct calls.
 */
#include "door/profile/uploader_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/database_fixture.h"
#include "common/dates.h"
#include "door/profile/listing_door.h"
#include "door/profile/profile_commands.h"
#include "support/manager_open.h"

namespace korva::door {
namespace {

constexpr const char* kDatabasePath = "C:\\KORVA\\KORVA.DAT";

// A database whose classEnd describes its records (stored class by class).
std::string database(const std::vector<TransferRecord>& records) {
  return test::databaseImage(records);
}

// The default level 10 equals uploaderReportSecurity, just enough for the report, and lies below
// privilegedSecurity, so the uploader question is not asked. Pass 100 to have it asked, or 9 to be
// refused.
struct ReportDoor : ListingDoor {
  explicit ReportDoor(const std::vector<TransferRecord>& records, int16_t level = 10) {
    ProfileSettings& s = door.settings;
    s.modes.database = DatabaseUse::kDatabaseAlone;
    s.callerName = "JOHN DOE                 ";
    s.securityLevel = level;
    s.config.uploaderReportSecurity = 10;
    s.config.privilegedSecurity = 100;
    // Long enough that the up to 250 rows of the tests bring no "More?", which would use up a
    // queued answer. Tests of paging lower it before they call report().
    pageLength(1000);
    fakes.files.addFile(kDatabasePath, database(records));
  }
  void pageLength(int lines) {
    door.caller.line.pageLength = lines;
    door.takeCaller();
  }
  Refusal report() { return uploaderReport(door.context); }
};

// Gives the candidates that occur in the output, in the order they first appear there; absent ones
// are left out. The order of the candidates does not matter, so comparing the result with a list
// checks both selection and sorting.
std::vector<std::string> fileNamesIn(const std::string& sent,
                                     const std::vector<std::string>& candidates) {
  std::vector<std::pair<size_t, std::string>> at;
  for (const auto& name : candidates) {
    // The blank keeps a name from matching the start of a longer one, as F2 would in F20.
    const size_t pos = sent.find(name + " ");
    if (pos != std::string::npos) at.emplace_back(pos, name);
  }
  std::sort(at.begin(), at.end());
  std::vector<std::string> names;
  for (const auto& [pos, name] : at) names.push_back(name);
  return names;
}

TEST(UploaderReport, SortCapacityByFreeMemory) {
  // Below 19200 bytes nothing can be sorted; from there each full 9600 bytes adds 200 records, up
  // to 1000 at 57600. The pairs such as 28799 and 28800 stand on both sides of a step. The last
  // value, 1LL << 40, would become 0 if it were cut to 32 bits.
  struct Case {
    int64_t memory;
    int capacity;
  } cases[] = {{0, 0},       {19199, 0},    {19200, 200},     {28799, 200},
               {28800, 400}, {38400, 600},  {47999, 600},     {48000, 800},
               {57599, 800}, {57600, 1000}, {1LL << 40, 1000}};
  for (const auto& c : cases) EXPECT_EQ(sortCapacityFor(c.memory), c.capacity) << c.memory;
}

TEST(UploaderReport, SortOrders) {
  std::vector<TransferRecord> records = {
      test::transferRecord("B.ZIP", "X", 5), test::transferRecord("a.ZIP", "X", 0),
      test::transferRecord("Z.ZIP", "X", 9), test::transferRecord("A1.ZIP", "X", -3),
      test::transferRecord("AB.ZIP", "X", 7)};
  // Newest first, with days compared as signed numbers: -3 comes last, while as an unsigned 16-bit
  // value it would be 65533 and come first.
  sortReportRecords(records, "D");
  std::vector<int16_t> days;
  for (const auto& r : records) days.push_back(r.uploadDate);
  EXPECT_EQ(days, (std::vector<int16_t>{9, 7, 5, 0, -3}));
  // This sort starts from the date order left by the one before. The dot sorts before digits and
  // digits before letters, hence a.ZIP, A1.ZIP, AB.ZIP.
  sortReportRecords(records, "F");
  std::vector<std::string> names;
  for (const auto& r : records) names.push_back(r.fileName.substr(0, 6));
  // Small letters sort as capitals: a.ZIP is A.ZIP.
  EXPECT_EQ(names, (std::vector<std::string>{"a.ZIP", "A1.ZIP", "AB.ZIP", "B.ZIP", "Z.ZIP"}));
}

// A row's dates are short, or "n/a" when the caller's level may not see
// them; a day beyond the dates a profile can show reads as it does there.
TEST(UploaderReport, RowDates) {
  struct Case {
    int16_t day;
    int32_t dateSecurity;
    std::string shown;
  } cases[] = {{static_cast<int16_t>(dayNumber(1994, 5, 6)), 0, "05-06-94"},
               {static_cast<int16_t>(dayNumber(2030, 12, 31)), 0, "12-31-30"},
               {0, 0, "   n/a  "},
               {static_cast<int16_t>(dayNumber(1994, 5, 6)), 99, "   n/a  "},
               {32000, 0, "%%%%%%%%"}};
  for (const auto& c : cases) {
    // The row is shown directly from a record, so the door's database can stay empty.
    ReportDoor t({});
    // The door's level is 10, so 99 withholds the date and 0 lets it through.
    t.door.settings.config.uploadDateSecurity = c.dateSecurity;
    showReportRow(t.door.terminal, t.door.settings, ListingForm::kUploadsUnsorted,
                  test::transferRecord("A.ZIP       ", "JOHN DOE", c.day));
    // The name column of 12 and a gap of 3 put the date at offset 15. Every form of the date,
    // "n/a" included, is 8 wide, so the columns after it stay in line.
    EXPECT_NE(t.sent().find("A.ZIP          " + c.shown + "    "), std::string::npos) << c.day;
  }
}

TEST(UploaderReport, OwnUploadsSortedWithTheirRow) {
  const int16_t day1 = static_cast<int16_t>(dayNumber(1993, 3, 4));
  const int16_t day2 = static_cast<int16_t>(dayNumber(1994, 5, 6));
  ReportDoor t({test::transferRecord("C.ZIP", "JOHN DOE", day1, 7, day2),
                test::transferRecord("B.ZIP", "JANE ROE", day1),
                test::transferRecord("A.ZIP", "JOHN DOE", day2),
                test::transferRecord("JOHN DOE", "", 0)});
  // F answers the sort question and the last Enter the closing pause.
  t.callerTypes("F\r\r");
  t.report();
  const std::string sent = t.sent();
  EXPECT_EQ(sent.find("Uploader Name"), std::string::npos);
  EXPECT_NE(sent.find("(D)ate Uploaded, (Q)uit? "), std::string::npos);
  EXPECT_NE(sent.find("(Sort By: File name)\r\n" + std::string(49, '\xC4')), std::string::npos);
  // After the name come the upload date, the last download date and the download count,
  // right-aligned in 11 places.
  EXPECT_NE(sent.find("C.ZIP          03-04-93    05-06-94          7\r\n"), std::string::npos);
  EXPECT_NE(sent.find("A.ZIP          05-06-94       n/a            0\r\n"), std::string::npos);
  EXPECT_EQ(fileNamesIn(sent, {"A.ZIP", "B.ZIP", "C.ZIP"}),
            (std::vector<std::string>{"A.ZIP", "C.ZIP"}));
  EXPECT_NE(sent.rfind("Press (Enter) to continue? "), std::string::npos);
  EXPECT_EQ(t.fakes.files.openHandleCount(), 0);
}

TEST(UploaderReport, WithheldValuesAndNoSortForLittleMemory) {
  ReportDoor t({test::transferRecord("A.ZIP", "JOHN DOE", 5000, 12, 5001),
                test::transferRecord("B.ZIP", "JOHN DOE", 4000)});
  // Level 20 is above the caller's 10, so the upload date and the download count read "n/a", while
  // the last download date is still shown.
  t.door.settings.config.uploadDateSecurity = 20;
  t.door.settings.config.downloadCountSecurity = 20;
  // One byte short of the first step, so the capacity is 0 and the sort question is left out; the
  // single Enter below is for the closing pause.
  t.fakes.system.memory = 19199;
  t.callerTypes("\r");
  t.report();
  const std::string sent = t.sent();
  EXPECT_EQ(sent.find("Select output sort"), std::string::npos);
  EXPECT_NE(sent.find("(Sort By: Not sorted)"), std::string::npos);
  // Day 5001 is 09-09-1993.
  EXPECT_NE(sent.find("A.ZIP" + std::string(13, ' ') + "n/a" + std::string(6, ' ') + "09-09-93" +
                      std::string(8, ' ') + "n/a\r\n"),
            std::string::npos);
}

TEST(UploaderReport, CapacityReachedPrintsInDatabaseOrder) {
  // With room for 200, exactly 200 uploads already count as too many, so the limit itself is
  // tested as well as a number beyond it.
  for (int uploads : {200, 250}) {
    std::vector<TransferRecord> records;
    std::vector<std::string> names;
    // Counting down makes the stored order F200, F199 and so on differ from the order by name that
    // the caller asks for. All these names begin with F, so they stay together in one class.
    for (int i = uploads; i > 0; --i) {
      names.push_back("F" + std::to_string(i) + ".ZIP");
      records.push_back(test::transferRecord(names.back(), "JOHN DOE", static_cast<int16_t>(i)));
    }
    records.push_back(test::transferRecord("OTHER.ZIP", "JANE", 1));
    ReportDoor t(records);
    t.fakes.system.memory = 20000;  // room for 200
    t.callerTypes("F\r\r\r");
    t.report();
    const std::string sent = t.sent();
    const size_t message =
        sent.find("Number of user's uploads exceeds sort capacity.  Report will not be sorted.");
    // Must hold before going on, since the next search starts at this position to prove that the
    // heading follows the message.
    ASSERT_NE(message, std::string::npos) << uploads;
    EXPECT_NE(sent.find("(Sort By: Not sorted)", message), std::string::npos);
    EXPECT_EQ(fileNamesIn(sent, names), names) << uploads;
  }
}

TEST(UploaderReport, PrivilegedCallerNamesTheUploader) {
  ReportDoor t(
      {test::transferRecord("A.ZIP", "JOHN DOE", 5), test::transferRecord("B.ZIP", "JANE ROE", 5)},
      100);
  // The name is typed in small letters and still finds JANE ROE; D and the last Enter answer the
  // sort question and the closing pause.
  t.callerTypes("jane roe\rD\r\r");
  t.report();
  const std::string sent = t.sent();
  EXPECT_NE(sent.find("Uploader Name (Enter=JOHN DOE)? "), std::string::npos);
  EXPECT_EQ(fileNamesIn(sent, {"A.ZIP", "B.ZIP"}), std::vector<std::string>{"B.ZIP"});

  ReportDoor none({test::transferRecord("A.ZIP", "JOHN DOE", 5)}, 100);
  // Q at the sort question ends the report before its heading, so an unknown uploader is not
  // reported either.
  none.callerTypes("NOBODY\rQ\r");
  none.report();
  EXPECT_EQ(none.sent().find("(Sort By:"), std::string::npos);

  ReportDoor missing({test::transferRecord("A.ZIP", "JOHN DOE", 5)}, 100);
  missing.callerTypes("NOBODY\rD\r\r");
  missing.report();
  EXPECT_NE(missing.sent().find("\r\nNo uploads by NOBODY were found...\r\n\r\n"),
            std::string::npos);

  ReportDoor local({test::transferRecord("A.ZIP", "JOHN DOE", 5)}, 100);
  // In utility mode Enter at the uploader question means quit instead of the caller's own name,
  // and the report ends before the sort question.
  local.door.settings.utilityMode = true;
  local.callerTypes("\r");
  local.report();
  const std::string quit = local.sent();
  EXPECT_NE(quit.find("Uploader Name (Enter=quit)? "), std::string::npos);
  EXPECT_EQ(quit.find("Select output sort"), std::string::npos);
}

TEST(UploaderReport, StopAtMoreSkipsTheClosingPause) {
  std::vector<TransferRecord> records;
  for (int i = 0; i < 40; ++i)
    records.push_back(test::transferRecord("F" + std::to_string(i), "JOHN DOE", 1));
  ReportDoor t(records);
  t.pageLength(23);
  // Without memory there is no sort question, so the queued N is the answer to the first "More?".
  t.fakes.system.memory = 0;
  t.callerTypes("N\r");
  t.report();
  const std::string sent = t.sent();
  EXPECT_EQ(sent.find("Press (Enter)"), std::string::npos);
  // F20 would be the 21st row, and the heading also takes lines of the 23-line page, so it belongs
  // after the stop.
  EXPECT_EQ(sent.find("F20 "), std::string::npos);
  EXPECT_EQ(t.fakes.files.openHandleCount(), 0);
}

// At the uploader and sort questions and at every "More?" the manager could
// take KORVA.DAT: the report holds it only while it reads.
TEST(UploaderReport, DatabaseIsClosedWhileTheCallerAnswers) {
  std::vector<TransferRecord> records;
  for (int i = 0; i < 60; ++i)
    records.push_back(test::transferRecord("F" + std::to_string(i), "JANE ROE", 1));
  ReportDoor t(records, 100);
  t.pageLength(23);
  int keys = 0, held = 0;
  // The hook runs each time the door is about to take input, which is when the database must be
  // free for the manager to open.
  t.fakes.link.beforeReceive = [&] {
    ++keys;
    if (!test::managerCouldOpen(t.fakes.files, kDatabasePath)) ++held;
  };
  t.callerTypes("JANE ROE\rF\r" + std::string(10, '\r'));
  t.report();
  const std::string sent = t.sent();
  EXPECT_NE(sent.find("More?"), std::string::npos);
  // By name F59 is the 56th of the 60 rows, as F6 to F9 follow it, so the report went on past
  // several pauses.
  EXPECT_NE(sent.find("F59 "), std::string::npos);
  // Shows that the hook really ran; without calls, held would be 0 and prove nothing.
  EXPECT_GE(keys, 13);
  EXPECT_EQ(held, 0);
}

TEST(UploaderReport, DatabaseReplacedDuringAPageEndsTheReport) {
  // Unsorted, rows are shown as they are read, a block of 6400 records at a
  // time; at the first "More?" the manager puts a new database in place and
  // the caller goes on non-stop. Nothing after the first block comes from
  // the new file.
  std::vector<TransferRecord> records;
  // F0 to F6399 fill the first block, and F6400 is the first record that needs another read.
  for (int i = 0; i < 7000; ++i)
    records.push_back(test::transferRecord("F" + std::to_string(i), "JOHN DOE", 1));
  ReportDoor t(records);
  t.pageLength(23);
  t.fakes.system.memory = 0;
  bool replaced = false;
  t.fakes.link.beforeReceive = [&] {
    // Later input must not replace the file again. The first call comes at the first "More?", as
    // no question is asked before it.
    if (replaced) return;
    std::vector<TransferRecord> other = records;
    other.push_back(test::transferRecord("NEW.ZIP", "JOHN DOE", 2));
    t.fakes.files.addFile(kDatabasePath, database(other));
    replaced = true;
  };
  t.callerTypes("NS\r");
  t.report();
  const std::string sent = t.sent();
  ASSERT_TRUE(replaced);
  EXPECT_NE(sent.find("F6399 "), std::string::npos);
  EXPECT_EQ(sent.find("F6400 "), std::string::npos);
  EXPECT_NE(sent.find("The database is being updated.  Try again in a few minutes."),
            std::string::npos);
  // A report cut short must not end as if the search had found nothing.
  EXPECT_EQ(sent.find("No uploads by"), std::string::npos);
  EXPECT_TRUE(t.door.terminal.held());
  EXPECT_EQ(t.fakes.files.openHandleCount(), 0);
}

TEST(UploaderReport, RefusalsAndLockedDatabase) {
  // The command loop tells the caller why.
  ReportDoor noDatabase({});
  noDatabase.door.settings.modes.database = DatabaseUse::kLogAlone;
  EXPECT_EQ(noDatabase.report(), Refusal::kNotOnThisSystem);
  EXPECT_EQ(noDatabase.sent(), "");

  // One below the required level of 10.
  ReportDoor low({}, 9);
  EXPECT_EQ(low.report(), Refusal::kNotAvailable);
  EXPECT_EQ(low.sent(), "");

  ReportDoor locked({test::transferRecord("A.ZIP", "JOHN DOE", 5)});
  int holder = -1;
  // The test keeps this handle open during the report, so the report's own open fails.
  ASSERT_EQ(locked.fakes.files.open(kDatabasePath, platform::kReadWrite, platform::kCompatibility,
                                    holder),
            0);
  locked.report();
  EXPECT_NE(
      locked.sent().find("\r\n\x07The database is being updated.  Try again in a few minutes.\r\n"),
      std::string::npos);
  EXPECT_TRUE(locked.door.terminal.held());
}

TEST(UploaderReport, DatabaseWhoseClassEndMisleadsIsRefused) {
  ReportDoor t({});
  std::string bytes = database(
      {test::transferRecord("A.ZIP", "JOHN DOE", 5), test::transferRecord("B.ZIP", "JOHN DOE", 5)});
  bytes.replace(kHeaderSize, 1, "C");  // record 0 is now C.ZIP, stored where 'A' ends
  t.fakes.files.addFile(kDatabasePath, bytes);
  // These answers stay unused, as the report ends before its first question.
  t.callerTypes("F\r\r");
  t.report();
  const std::string sent = t.sent();
  EXPECT_NE(sent.find("\x07KORVA.DAT is not a valid KORVA database! Contact VESK."),
            std::string::npos);
  EXPECT_EQ(sent.find("Select output sort"), std::string::npos);
  EXPECT_TRUE(t.door.terminal.held());
  EXPECT_EQ(t.fakes.files.openHandleCount(), 0);
}

TEST(UploaderReport, DatabaseOfOddLength) {
  // The header takes 144 bytes and a record 48. Lengths 0 and 100 do not hold a whole header, and
  // 212 holds the first record and 20 bytes of the second, so only A.ZIP is listed.
  for (size_t cut : {0u, 100u, 144u + 48u + 20u}) {
    std::string bytes = database({test::transferRecord("A.ZIP", "JOHN DOE", 5),
                                  test::transferRecord("B.ZIP", "JOHN DOE", 5)});
    bytes.resize(cut);
    ReportDoor t({});
    t.fakes.files.addFile(kDatabasePath, bytes);
    t.callerTypes("F\r\r");
    t.report();
    const std::string sent = t.sent();
    EXPECT_EQ(fileNamesIn(sent, {"A.ZIP", "B.ZIP"}).size(), cut > 144 ? 1u : 0u) << cut;
  }
}

}  // namespace
}  // namespace korva::door
