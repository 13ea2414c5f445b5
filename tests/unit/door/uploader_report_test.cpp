/*
 * Drives the uploader report from the caller's typed keys to the text sent back. A ReportDoor puts
 * a database built from TransferRecords into the fake files and sets up a caller; a test queues
 * the answers, runs uploaderReport and searches the output. Answers must be queued in the order of
 * the questions: the uploader's name for a privileged caller, the sort order if memory allows
 * sorting, then the pauses. Free memory and page length have to be set before the report runs. Two
 * tests near the top check the capacity steps and the sort on their own.
 */
#include "door/profile/uploader_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/database_fixture.h"
#include "common/dates.h"
#include "door/profile/profile_commands.h"
#include "listing_door.h"
#include "support/manager_open.h"

namespace korva::door {
namespace {

constexpr const char* kDatabasePath = "C:\\KORVA\\KORVA.DAT";

// A last download day of 0 means never downloaded and is printed as n/a.
TransferRecord upload(const std::string& file, const std::string& uploader, int16_t day,
                      int32_t downloads = 0, int16_t lastDown = 0) {
  TransferRecord r;
  r.fileName = file;
  r.uploaderName = uploader;
  r.uploadDate = day;
  r.downloadCount = downloads;
  r.lastDownloadDate = lastDown;
  return r;
}

// A database whose classEnd describes its records (stored class by class).
std::string database(const std::vector<TransferRecord>& records) {
  return test::databaseImage(records);
}

// A caller at the default level 10 just meets uploaderReportSecurity and sees his own uploads.
// Level 100 meets privilegedSecurity, and the report then asks for an uploader first, which shifts
// the keys a test must queue.
struct ReportDoor : ListingDoor {
  explicit ReportDoor(const std::vector<TransferRecord>& records, int16_t level = 10) {
    Session& s = door.session;
    s.usesDatabase = true;
    // Padded with blanks, while the records and the expected prompt have the bare name, so the
    // report has to trim it before comparing.
    s.callerName = "JOHN DOE                 ";
    s.securityLevel = level;
    s.config.uploaderReportSecurity = 10;
    s.config.privilegedSecurity = 100;
    s.commandInput = "U";
    // Long enough that no "More?" comes up in tests about something else.
    s.pageLength = 1000;
    // Tests that change the page length or utility mode afterwards call setUp again before running
    // the report.
    setUp();
    fakes.files.addFile(kDatabasePath, database(records));
  }
};

// Gives the candidates that occur in the output, ordered by where each first appears, so a
// comparison checks both which rows were printed and in what order. Names not found are left out.
std::vector<std::string> fileNamesIn(const std::string& sent,
                                     const std::vector<std::string>& candidates) {
  std::vector<std::pair<size_t, std::string>> at;
  for (const auto& name : candidates) {
    // The blank keeps a short name from matching the start of a longer one, as F1 would in F10.
    const size_t pos = sent.find(name + " ");
    if (pos != std::string::npos) at.emplace_back(pos, name);
  }
  // Pairs compare by position first, which turns the candidates' order into the order of output.
  std::sort(at.begin(), at.end());
  std::vector<std::string> names;
  for (const auto& [pos, name] : at) names.push_back(name);
  return names;
}

TEST(UploaderReport, SortCapacityByFreeMemory) {
  // Nothing can be sorted below 19200 bytes. From there the capacity is 200 and grows by 200 for
  // every further 9600 bytes, up to 1000 at 57600: 28799 still gives 200, 28800 gives 400. The
  // last case needs a 64-bit amount and shows that the limit holds.
  struct Case {
    int64_t memory;
    int capacity;
  } cases[] = {{0, 0},       {19199, 0},    {19200, 200},     {28799, 200},
               {28800, 400}, {38400, 600},  {47999, 600},     {48000, 800},
               {57599, 800}, {57600, 1000}, {1LL << 40, 1000}};
  for (const auto& c : cases) EXPECT_EQ(sortCapacityFor(c.memory), c.capacity) << c.memory;
}

TEST(UploaderReport, SortOrders) {
  std::vector<TransferRecord> records = {upload("B.ZIP", "X", 5), upload("a.ZIP", "X", 0),
                                         upload("Z.ZIP", "X", 9), upload("A1.ZIP", "X", -3),
                                         upload("AB.ZIP", "X", 7)};
  // By date the newest comes first. Days are signed, so -3 sorts behind 0.
  sortReportRecords(records, "D");
  std::vector<int16_t> days;
  for (const auto& r : records) days.push_back(r.uploadDate);
  EXPECT_EQ(days, (std::vector<int16_t>{9, 7, 5, 0, -3}));
  // By name the order is that of the bytes: digits before letters, so A1 precedes AB, and upper
  // case before lower, so a.ZIP comes last.
  sortReportRecords(records, "F");
  std::vector<std::string> names;
  for (const auto& r : records) names.push_back(r.fileName.substr(0, 6));
  EXPECT_EQ(names, (std::vector<std::string>{"A1.ZIP", "AB.ZIP", "B.ZIP", "Z.ZIP", "a.ZIP"}));
}

TEST(UploaderReport, OwnUploadsSortedWithTheirRow) {
  const int16_t day1 = static_cast<int16_t>(dayNumber(1993, 3, 4));
  const int16_t day2 = static_cast<int16_t>(dayNumber(1994, 5, 6));
  ReportDoor t({upload("C.ZIP", "JOHN DOE", day1, 7, day2), upload("B.ZIP", "JANE ROE", day1),
                upload("A.ZIP", "JOHN DOE", day2), upload("JOHN DOE", "", 0)});
  // F and Enter answer the sort question, the second Enter the closing pause. At level 10 there is
  // no question about the uploader.
  t.callerTypes("F\r\r");
  uploaderReport(t.door);
  const std::string sent = t.sent();
  EXPECT_EQ(sent.find("Uploader Name"), std::string::npos);
  EXPECT_NE(sent.find("(D)ate Uploaded, (Q)uit? "), std::string::npos);
  EXPECT_NE(sent.find("(Sort By: File name)\r\n" + std::string(49, '\xC4')), std::string::npos);
  // C.ZIP is stored first but printed second; its dates and its count of 7 must move with the name
  // when the records are sorted.
  EXPECT_NE(sent.find("C.ZIP          03-04-93    05-06-94          7\r\n"), std::string::npos);
  EXPECT_NE(sent.find("A.ZIP          05-06-94       n/a            0\r\n"), std::string::npos);
  EXPECT_EQ(fileNamesIn(sent, {"A.ZIP", "B.ZIP", "C.ZIP"}),
            (std::vector<std::string>{"A.ZIP", "C.ZIP"}));
  EXPECT_NE(sent.rfind("Press (Enter) to continue? "), std::string::npos);
  // -1 marks the database as closed; the handle count below confirms that no file stayed open.
  EXPECT_EQ(t.door.session.databaseHandle, -1);
  EXPECT_EQ(t.fakes.files.openHandleCount(), 0);
}

TEST(UploaderReport, WithheldValuesAndNoSortForLittleMemory) {
  ReportDoor t({upload("A.ZIP", "JOHN DOE", 5000, 12, 5001), upload("B.ZIP", "JOHN DOE", 4000)});
  // Both levels are above the caller's 10, so the upload date and the count of 12 print as n/a
  // although the record holds them. The last download date is still shown.
  t.door.session.config.uploadDateSecurity = 20;
  t.door.session.config.downloadCountSecurity = 20;
  // One byte short of the smallest capacity: the sort question is skipped, so a single Enter for
  // the closing pause is all the caller types.
  t.fakes.system.memory = 19199;
  t.callerTypes("\r");
  uploaderReport(t.door);
  const std::string sent = t.sent();
  EXPECT_EQ(sent.find("Select output sort"), std::string::npos);
  EXPECT_NE(sent.find("(Sort By: Not sorted)"), std::string::npos);
  // Day 5001 is 09-09-1993.
  EXPECT_NE(sent.find("A.ZIP" + std::string(13, ' ') + "n/a" + std::string(6, ' ') + "09-09-93" +
                      std::string(8, ' ') + "n/a\r\n"),
            std::string::npos);
}

TEST(UploaderReport, CapacityReachedPrintsInDatabaseOrder) {
  // 200 uploads fill the room exactly and 250 exceed it. Both must give the message, so reaching
  // the capacity is already enough to give up sorting.
  for (int uploads : {200, 250}) {
    std::vector<TransferRecord> records;
    std::vector<std::string> names;
    // Counting down stores F200 before F199, which is neither name order nor the order of a
    // counter going up, so a sort by name would be noticed.
    for (int i = uploads; i > 0; --i) {
      names.push_back("F" + std::to_string(i) + ".ZIP");
      records.push_back(upload(names.back(), "JOHN DOE", static_cast<int16_t>(i)));
    }
    records.push_back(upload("OTHER.ZIP", "JANE", 1));
    ReportDoor t(records);
    t.fakes.system.memory = 20000;  // room for 200
    t.callerTypes("F\r\r\r");
    uploaderReport(t.door);
    const std::string sent = t.sent();
    const size_t message =
        sent.find("Number of user's uploads exceeds sort capacity.  Report will not be sorted.");
    ASSERT_NE(message, std::string::npos) << uploads;
    // Searched from the message onwards, because the heading has to follow it and must no longer
    // name the sort the caller chose.
    EXPECT_NE(sent.find("(Sort By: Not sorted)", message), std::string::npos);
    EXPECT_EQ(fileNamesIn(sent, names), names) << uploads;
  }
}

TEST(UploaderReport, PrivilegedCallerNamesTheUploader) {
  ReportDoor t({upload("A.ZIP", "JOHN DOE", 5), upload("B.ZIP", "JANE ROE", 5)}, 100);
  // Typed in lower case, the name must still find JANE ROE.
  t.callerTypes("jane roe\rD\r\r");
  uploaderReport(t.door);
  const std::string sent = t.sent();
  EXPECT_NE(sent.find("Uploader Name (Enter=JOHN DOE)? "), std::string::npos);
  EXPECT_EQ(fileNamesIn(sent, {"A.ZIP", "B.ZIP"}), std::vector<std::string>{"B.ZIP"});

  ReportDoor none({upload("A.ZIP", "JOHN DOE", 5)}, 100);
  // Q at the sort question leaves before the heading is printed, even though the name has no
  // uploads.
  none.callerTypes("NOBODY\rQ\r");
  uploaderReport(none.door);
  EXPECT_EQ(none.sent().find("(Sort By:"), std::string::npos);

  ReportDoor missing({upload("A.ZIP", "JOHN DOE", 5)}, 100);
  missing.callerTypes("NOBODY\rD\r\r");
  uploaderReport(missing.door);
  EXPECT_NE(missing.sent().find("\r\nNo uploads by NOBODY were found...\r\n\r\n"),
            std::string::npos);

  ReportDoor local({upload("A.ZIP", "JOHN DOE", 5)}, 100);
  // In utility mode an empty answer quits instead of standing for the caller's own name, so the
  // sort question must not follow.
  local.door.session.utilityMode = true;
  local.setUp();
  local.callerTypes("\r");
  uploaderReport(local.door);
  const std::string quit = local.sent();
  EXPECT_NE(quit.find("Uploader Name (Enter=quit)? "), std::string::npos);
  EXPECT_EQ(quit.find("Select output sort"), std::string::npos);
  EXPECT_EQ(local.door.session.databaseHandle, -1);
}

TEST(UploaderReport, StopAtMoreSkipsTheClosingPause) {
  std::vector<TransferRecord> records;
  for (int i = 0; i < 40; ++i) records.push_back(upload("F" + std::to_string(i), "JOHN DOE", 1));
  ReportDoor t(records);
  t.door.session.pageLength = 23;
  t.setUp();
  // No memory means no sort question, so the N below goes to the first "More?".
  t.fakes.system.memory = 0;
  t.callerTypes("N\r");
  uploaderReport(t.door);
  const std::string sent = t.sent();
  // A caller who has just stopped the listing is not asked to press Enter once more.
  EXPECT_EQ(sent.find("Press (Enter)"), std::string::npos);
  // The heading uses up part of the 23 lines, so row F20 belongs after the first stop.
  EXPECT_EQ(sent.find("F20 "), std::string::npos);
  EXPECT_EQ(t.fakes.files.openHandleCount(), 0);
}

// At the uploader and sort questions and at every "More?" the manager could
// take KORVA.DAT: the report holds it only while it reads.
TEST(UploaderReport, DatabaseIsClosedWhileTheCallerAnswers) {
  std::vector<TransferRecord> records;
  for (int i = 0; i < 60; ++i) records.push_back(upload("F" + std::to_string(i), "JANE ROE", 1));
  ReportDoor t(records, 100);
  t.door.session.pageLength = 23;
  t.setUp();
  int keys = 0, held = 0;
  // Probes at the moment the door turns to the link for input, when it must have let go of the
  // file. Failures are counted here and checked once the report has returned.
  t.fakes.link.beforeReceive = [&] {
    ++keys;
    if (!test::managerCouldOpen(t.fakes.files, kDatabasePath)) ++held;
  };
  t.callerTypes("JANE ROE\rF\r" + std::string(10, '\r'));
  uploaderReport(t.door);
  const std::string sent = t.sent();
  EXPECT_NE(sent.find("More?"), std::string::npos);
  EXPECT_NE(sent.find("F59 "), std::string::npos);
  // The name with its Enter takes 9 keys and the sort answer 2. At least two more prove that the
  // probe also ran at the pauses between pages.
  EXPECT_GE(keys, 13);
  EXPECT_EQ(held, 0);
}

TEST(UploaderReport, DatabaseReplacedDuringAPageEndsTheReport) {
  // Unsorted, rows are shown as they are read, a block of 6400 records at a
  // time; at the first "More?" the manager puts a new database in place and
  // the caller goes on non-stop. Nothing after the first block comes from
  // the new file.
  std::vector<TransferRecord> records;
  // More than one block of 6400, so a second read is needed after the swap. The names share their
  // first letter, so storing them class by class keeps their order.
  for (int i = 0; i < 7000; ++i) records.push_back(upload("F" + std::to_string(i), "JOHN DOE", 1));
  ReportDoor t(records);
  t.door.session.pageLength = 23;
  t.setUp();
  t.fakes.system.memory = 0;
  bool replaced = false;
  t.fakes.link.beforeReceive = [&] {
    // Swaps the file once; later reads from the link must not touch the new database again.
    if (replaced) return;
    std::vector<TransferRecord> other = records;
    // The extra record makes the new database differ from the old one; with the same records there
    // would be no change to notice.
    other.push_back(upload("NEW.ZIP", "JOHN DOE", 2));
    t.fakes.files.addFile(kDatabasePath, database(other));
    replaced = true;
  };
  t.callerTypes("NS\r");
  uploaderReport(t.door);
  const std::string sent = t.sent();
  ASSERT_TRUE(replaced);
  // Names count from 0, so F6399 is the last row of the first block and F6400 would be the first
  // of the second.
  EXPECT_NE(sent.find("F6399 "), std::string::npos);
  EXPECT_EQ(sent.find("F6400 "), std::string::npos);
  EXPECT_NE(sent.find("The database is being updated.  Try again in a few minutes."),
            std::string::npos);
  // Breaking off must not be mistaken for an uploader without uploads.
  EXPECT_EQ(sent.find("No uploads by"), std::string::npos);
  EXPECT_TRUE(t.door.session.pauseBeforeMenu);
  EXPECT_EQ(t.fakes.files.openHandleCount(), 0);
}

TEST(UploaderReport, RefusalsAndLockedDatabase) {
  // Refused before any question is asked, so no keys are queued here or in the two cases below.
  ReportDoor noDatabase({});
  noDatabase.door.session.usesDatabase = false;
  uploaderReport(noDatabase.door);
  EXPECT_NE(noDatabase.sent().find("(U) Menu Selection is not available on this system."),
            std::string::npos);

  // One below the required 10. The message differs from the one for a system without a database.
  ReportDoor low({}, 9);
  uploaderReport(low.door);
  EXPECT_NE(low.sent().find("(U) Menu Selection is not available.\r\n"), std::string::npos);

  ReportDoor locked({upload("A.ZIP", "JOHN DOE", 5)});
  int holder = -1;
  // Holding the file open in compatibility mode keeps the report from opening it. The 0 asserts
  // that this open succeeded, as otherwise nothing would be locked.
  ASSERT_EQ(locked.fakes.files.open(kDatabasePath, platform::kReadWrite, platform::kCompatibility,
                                    holder),
            0);
  uploaderReport(locked.door);
  EXPECT_NE(
      locked.sent().find("\r\n\x07The database is being updated.  Try again in a few minutes.\r\n"),
      std::string::npos);
  EXPECT_TRUE(locked.door.session.pauseBeforeMenu);
}

TEST(UploaderReport, DatabaseWhoseClassEndMisleadsIsRefused) {
  ReportDoor t({});
  std::string bytes = database({upload("A.ZIP", "JOHN DOE", 5), upload("B.ZIP", "JOHN DOE", 5)});
  // A record starts with its file name, so one byte right behind the header changes its class
  // while classEnd still describes the old one.
  bytes.replace(kHeaderSize, 1, "C");  // record 0 is now C.ZIP, stored where 'A' ends
  t.fakes.files.addFile(kDatabasePath, bytes);
  t.callerTypes("F\r\r");
  uploaderReport(t.door);
  const std::string sent = t.sent();
  EXPECT_NE(sent.find("\x07KORVA.DAT is not a valid KORVA database! Contact VESK."),
            std::string::npos);
  // The check comes before the questions: the caller is not asked for a sort order on a database
  // that will be refused.
  EXPECT_EQ(sent.find("Select output sort"), std::string::npos);
  EXPECT_TRUE(t.door.session.pauseBeforeMenu);
  EXPECT_EQ(t.fakes.files.openHandleCount(), 0);
}

TEST(UploaderReport, DatabaseOfOddLength) {
  // The longest cut leaves A.ZIP whole and breaks off inside the record of B.ZIP, so one file is
  // listed and the partial record ignored. An empty file and one cut at 100 or fewer bytes list
  // none.
  for (size_t cut : {0u, 100u, 144u + 48u + 20u}) {
    std::string bytes = database({upload("A.ZIP", "JOHN DOE", 5), upload("B.ZIP", "JOHN DOE", 5)});
    bytes.resize(cut);
    ReportDoor t({});
    t.fakes.files.addFile(kDatabasePath, bytes);
    t.callerTypes("F\r\r");
    uploaderReport(t.door);
    const std::string sent = t.sent();
    EXPECT_EQ(fileNamesIn(sent, {"A.ZIP", "B.ZIP"}).size(), cut > 144 ? 1u : 0u) << cut;
  }
}

}  // namespace
}  // namespace korva::door
