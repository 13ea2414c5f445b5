/*
 * Checks how a profile is gathered in one ProfileValues: takeDatabaseRecord sets the stored
 * figures, takeLogLine adds what the log tells, and finishProfileTexts turns the result into texts
 * of fixed width and hides what the caller's level does not reach. The record goes in before the
 * log lines, since these count on from it or replace its uploader. Separate tests cover where
 * reading of the log starts and whether the database already holds it.
 */
#include "door/profile/profile_facts.h"

#include <gtest/gtest.h>

#include "common/dates.h"
#include "door/profile/profile_texts.h"

namespace korva::door {
namespace {

// The levels of the single items keep their defaults, which level 50 reaches, so nothing is hidden
// until a test raises one.
ProfileSecurity openSecurity() {
  ProfileSecurity security;
  security.securityLevel = 50;
  security.unknownUploaderText = "Unavailable";
  return security;
}

// The names are filled up with blanks to 12 and 25 characters. The uploader also starts with two
// blanks, which must be gone from the finished text: 8 letters and 17 blanks again make 25.
TransferRecord record(int16_t uploadDate, int32_t count, int16_t lastDownload) {
  TransferRecord r;
  r.fileName = "FILE.ZIP    ";
  r.uploaderName = "  JOHN DOE" + std::string(15, ' ');
  r.uploadDate = uploadDate;
  r.downloadCount = count;
  r.lastDownloadDate = lastDownload;
  return r;
}

TEST(ProfileFacts, LogLinesAddToTheRecord) {
  ProfileValues p;
  takeDatabaseRecord(p, record(dayNumber(1994, 3, 1), 7, dayNumber(1994, 4, 2)));
  // True marks a download: the 7 of the record and two lines give 9, and the later line sets the
  // last date. A date from the log keeps its two-digit year, while one from the record is written
  // with four digits.
  takeLogLine(p, true, "ANN SMITH", "05-06-94");
  takeLogLine(p, true, "BOB JONES", "05-07-94");
  finishProfileTexts(p, openSecurity(), "FILE.ZIP");
  EXPECT_EQ(p.fileNameText, "FILE.ZIP    ");
  EXPECT_EQ(p.uploaderText, "JOHN DOE" + std::string(17, ' '));
  EXPECT_EQ(p.uploadDateText, "03-01-1994  ");
  EXPECT_EQ(p.downloadsText, "9           ");
  EXPECT_EQ(p.lastDownloadText, "05-07-94    ");
}

TEST(ProfileFacts, AnUploadLineReplacesTheRecordsUploader) {
  ProfileValues p;
  takeDatabaseRecord(p, record(dayNumber(1994, 3, 1), 2, 0));
  // False marks an upload, which changes the uploader and the upload date but leaves the count at
  // 2. The last download day of 0 stands for no date.
  takeLogLine(p, false, "NEW UPLOADER", "06-01-94");
  finishProfileTexts(p, openSecurity(), "FILE.ZIP");
  EXPECT_EQ(p.uploaderText, padRight("NEW UPLOADER", 25));
  EXPECT_EQ(p.uploadDateText, "06-01-94    ");
  EXPECT_EQ(p.downloadsText, "2           ");
  EXPECT_EQ(p.lastDownloadText, "Unavailable ");
}

TEST(ProfileFacts, NoUploadShowsTheUnknownUploaderText) {
  ProfileValues p;
  // The record still names JOHN DOE, but with an upload day of 0 the name gives way to the
  // configured text. That text is for the uploader alone: the date reads Unavailable, and a count
  // of 0 is shown as a figure.
  takeDatabaseRecord(p, record(0, 0, 0));
  ProfileSecurity security = openSecurity();
  security.unknownUploaderText = "Nobody knows";
  finishProfileTexts(p, security, "FILE.ZIP");
  EXPECT_EQ(p.uploaderText, padRight("Nobody knows", 25));
  EXPECT_EQ(p.uploadDateText, "Unavailable ");
  EXPECT_EQ(p.downloadsText, "0           ");
}

TEST(ProfileFacts, LevelsHideItems) {
  ProfileValues p;
  takeDatabaseRecord(p, record(dayNumber(1994, 3, 1), 0, dayNumber(1994, 4, 2)));
  // Member pointers pair a level with the text it guards, so one loop can check the four items.
  const struct {
    int32_t ProfileSecurity::*level;
    std::string ProfileValues::*text;
  } cases[] = {
      {&ProfileSecurity::uploaderSecurity, &ProfileValues::uploaderText},
      {&ProfileSecurity::uploadDateSecurity, &ProfileValues::uploadDateText},
      {&ProfileSecurity::downloadCountSecurity, &ProfileValues::downloadsText},
      {&ProfileSecurity::lastDownloadSecurity, &ProfileValues::lastDownloadText},
  };
  for (const auto& c : cases) {
    ProfileSecurity security = openSecurity();
    // Finishing writes into the values, so both runs start from a fresh copy of p. An item level
    // of 51 hides the text from a caller of 50, while an equal level shows it.
    ProfileValues shown = p;
    security.*c.level = 51;
    finishProfileTexts(shown, security, "FILE.ZIP");
    EXPECT_EQ((shown.*c.text).substr(0, 11), "Unavailable");
    security.*c.level = 50;
    shown = p;
    finishProfileTexts(shown, security, "FILE.ZIP");
    EXPECT_NE((shown.*c.text).substr(0, 11), "Unavailable");
  }
}

TEST(ProfileFacts, LogTextsAreShownWithoutControlBytes) {
  ProfileValues p;
  // A control byte becomes one question mark, so the escape sequence no longer acts on the
  // caller's terminal and the other characters keep their columns.
  takeLogLine(p, false, "EVIL\x1b[2J", "01-02-94\x07");
  finishProfileTexts(p, openSecurity(), "FILE.ZIP");
  EXPECT_EQ(p.uploaderText.substr(0, 9), "EVIL?[2J ");
  EXPECT_EQ(p.uploadDateText.substr(0, 9), "01-02-94?");
}

TEST(ProfileFacts, TheRunsFirstDateStays) {
  ProfileValues p;
  p.firstDateText = "01-01-1990";
  finishProfileTexts(p, openSecurity(), "A.ZIP");
  // The first finish takes the date before it is padded to 12 characters, and a later finish with
  // another date leaves it alone.
  EXPECT_EQ(p.sessionFirstDateText, "01-01-1990");
  EXPECT_EQ(p.firstDateText, "01-01-1990  ");
  p.firstDateText = "02-02-1992";
  finishProfileTexts(p, openSecurity(), "B.ZIP");
  EXPECT_EQ(p.sessionFirstDateText, "01-01-1990");
}

TEST(LogStartPosition, OnlyTypeThreeResumes) {
  EXPECT_EQ(logStartPosition(3, 5000, 4000), -1);  // the log was restarted
  // An offset equal to the length leaves no byte to read and also gives -1, while a log of 5001
  // bytes has one new byte at 5000. Types 1 and 2 start at 0 whatever the offset.
  EXPECT_EQ(logStartPosition(3, 5000, 5000), -1);
  EXPECT_EQ(logStartPosition(3, 5000, 5001), 5000);
  EXPECT_EQ(logStartPosition(3, 0, 4000), 0);
  EXPECT_EQ(logStartPosition(1, 5000, 9000), 0);
  EXPECT_EQ(logStartPosition(2, 5000, 9000), 0);
}

TEST(DatabaseHoldsLog, WhenTheFirstLineIsOlder) {
  // The first log line must be older than the last day by at least one day, as the same day gives
  // false. Another type, a last day of 0 or a date that cannot be read gives false too.
  int16_t last = static_cast<int16_t>(dayNumber(1994, 5, 1));
  EXPECT_TRUE(databaseHoldsLog(3, last, "04-30-94"));
  EXPECT_FALSE(databaseHoldsLog(3, last, "05-01-94"));
  EXPECT_FALSE(databaseHoldsLog(1, last, "04-30-94"));
  EXPECT_FALSE(databaseHoldsLog(3, 0, "04-30-94"));
  EXPECT_FALSE(databaseHoldsLog(3, last, "garbage"));
}

}  // namespace
}  // namespace korva::door
