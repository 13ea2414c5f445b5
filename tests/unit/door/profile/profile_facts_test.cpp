/*
 * Checks how a database record becomes the texts of a profile. takeDatabaseRecord fills the values
 * first; finishProfileTexts then pads them, puts in the texts for unknown facts and hides what the
 * caller's level does not reach.
 */
#include "door/profile/profile_facts.h"

#include <gtest/gtest.h>

#include "common/dates.h"
#include "common/text_ops.h"
#include "door/profile/profile_texts.h"

namespace korva::door {
namespace {

ProfileSecurity openSecurity() {
  ProfileSecurity security;
  security.securityLevel = 50;
  security.unknownUploaderText = "Unavailable";
  return security;
}

// The name fields have their full widths, 12 for the file and 10 + 15 = 25 for the uploader.
TransferRecord record(int16_t uploadDate, int32_t count, int16_t lastDownload) {
  TransferRecord r;
  r.fileName = "FILE.ZIP    ";
  r.uploaderName = "  JOHN DOE" + std::string(15, ' ');
  r.uploadDate = uploadDate;
  r.downloadCount = count;
  r.lastDownloadDate = lastDownload;
  return r;
}

TEST(ProfileFacts, NoUploadShowsTheUnknownUploaderText) {
  ProfileValues p;
  // A date of 0 stands for no upload, though the record still names an uploader.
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
  // Each row pairs a required level with the one text it guards.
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
    // finishProfileTexts changes the values in place, so each run needs a fresh copy.
    ProfileValues shown = p;
    security.*c.level = 51;
    finishProfileTexts(shown, security, "FILE.ZIP");
    EXPECT_EQ((shown.*c.text).substr(0, 11), "Unavailable");
    // A level equal to the caller's 50 is enough; 51 above was one too many.
    security.*c.level = 50;
    shown = p;
    finishProfileTexts(shown, security, "FILE.ZIP");
    EXPECT_NE((shown.*c.text).substr(0, 11), "Unavailable");
  }
}

TEST(ProfileFacts, TheRunsFirstDateStays) {
  ProfileValues p;
  p.firstDateText = "01-01-1990";
  finishProfileTexts(p, openSecurity(), "A.ZIP");
  EXPECT_EQ(p.sessionFirstDateText, "01-01-1990");
  EXPECT_EQ(p.firstDateText, "01-01-1990  ");
  // Another file brings its own first date, but the session's date was set by the first call and
  // must not follow it.
  p.firstDateText = "02-02-1992";
  finishProfileTexts(p, openSecurity(), "B.ZIP");
  EXPECT_EQ(p.sessionFirstDateText, "01-01-1990");
}

}  // namespace
}  // namespace korva::door
