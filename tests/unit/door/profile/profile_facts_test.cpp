/*
 * Checks how the values taken from a database record become the fixed-width texts of a profile. A
 * test fills ProfileValues with takeDatabaseRecord, or sets a field by hand, then lets
 * finishProfileTexts apply the configuration and the caller's level and compares the padded
 * results.
 */
#include "door/profile/profile_facts.h"

#include <gtest/gtest.h>

#include "common/dates.h"
#include "common/text_ops.h"
#include "door/profile/profile_texts.h"

namespace korva::door {
namespace {

constexpr int32_t kLevel = 50;

// The configuration of a board that shows every item to every caller.
ConfigRecord openSecurity() {
  ConfigRecord security;
  security.unknownUploaderText = "Unavailable";
  return security;
}

// The names are given at full field width, 12 and 25 characters, the uploader's with two leading
// blanks.
TransferRecord record(int16_t uploadDate, int32_t count, int16_t lastDownload) {
  TransferRecord r;
  r.fileName = "FILE.ZIP    ";
  r.uploaderName = "  JOHN DOE" + std::string(15, ' ');
  r.uploadDate = uploadDate;
  r.downloadCount = count;
  r.lastDownloadDate = lastDownload;
  return r;
}

// The upload date of 0 decides: the record still names JOHN DOE, yet the uploader text is the
// configured one, padded to 25.
TEST(ProfileFacts, NoUploadShowsTheUnknownUploaderText) {
  ProfileValues p;
  takeDatabaseRecord(p, record(0, 0, 0));
  ConfigRecord security = openSecurity();
  security.unknownUploaderText = "Nobody knows";
  finishProfileTexts(p, security, kLevel, "FILE.ZIP");
  EXPECT_EQ(p.uploaderText, padRight("Nobody knows", 25));
  EXPECT_EQ(p.uploadDateText, "Unavailable ");
  EXPECT_EQ(p.downloadsText, "0           ");
}

TEST(ProfileFacts, LevelsHideItems) {
  ProfileValues p;
  takeDatabaseRecord(p, record(dayNumber(1994, 3, 1), 0, dayNumber(1994, 4, 2)));
  const struct {
    int16_t ConfigRecord::*level;
    std::string ProfileValues::*text;
  } cases[] = {
      {&ConfigRecord::uploaderSecurity, &ProfileValues::uploaderText},
      {&ConfigRecord::uploadDateSecurity, &ProfileValues::uploadDateText},
      {&ConfigRecord::downloadCountSecurity, &ProfileValues::downloadsText},
      {&ConfigRecord::lastDownloadSecurity, &ProfileValues::lastDownloadText},
  };
  for (const auto& c : cases) {
    ConfigRecord security = openSecurity();
    ProfileValues shown = p;
    // A level hides its item only when it is above the caller's: 51 against 50 hides, 50 against
    // 50 shows.
    security.*c.level = 51;
    finishProfileTexts(shown, security, kLevel, "FILE.ZIP");
    EXPECT_EQ((shown.*c.text).substr(0, 11), "Unavailable");
    security.*c.level = 50;
    shown = p;
    finishProfileTexts(shown, security, kLevel, "FILE.ZIP");
    EXPECT_NE((shown.*c.text).substr(0, 11), "Unavailable");
  }
}

TEST(ProfileFacts, TheRunsFirstDateStays) {
  ProfileValues p;
  p.firstDateText = "01-01-1990";
  finishProfileTexts(p, openSecurity(), kLevel, "A.ZIP");
  EXPECT_EQ(p.sessionFirstDateText, "01-01-1990");
  EXPECT_EQ(p.firstDateText, "01-01-1990  ");
  // The first call copied the date to the session field, which a later, different date must not
  // replace.
  p.firstDateText = "02-02-1992";
  finishProfileTexts(p, openSecurity(), kLevel, "B.ZIP");
  EXPECT_EQ(p.sessionFirstDateText, "01-01-1990");
}

}  // namespace
}  // namespace korva::door
