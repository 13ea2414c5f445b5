/*
 * Runs whole profile requests through the door and searches the text it sends for names, counts
 * and dates. A test first writes a database, a log or both, then profile() types a file name and
 * returns the output. Most of the checks are about how the log's lines add to what the database
 * has counted: where reading starts, which lines are new, and which are ignored. The rest cover
 * damaged databases, security levels, empty files, and the PPE and utility modes. Several tests
 * replace the files and profile again with the same door, so the order of their steps matters.
 */
#include "door/profile/transfer_profile.h"

#include <gtest/gtest.h>

#include "common/dates.h"
#include "door/profile/profile_fixture.h"

namespace korva::door {
namespace {

// Each line is stamped 10:00, which matters where a test sets the time of the database's last
// transfer. A comma in `who` goes in as it stands and gives the line an eighth comma.
std::string logLine(const std::string& kind, const std::string& who, const std::string& date,
                    const std::string& file) {
  return kind + "," + who + "," + date + ",10:00," + file + ",Z,0,2400\r\n";
}

class TransferProfile : public ProfileFixture {
 protected:
  // Today is after every line of the tests' logs.
  TransferProfile() { tp.clock.set({1994, 12, 1, 12, 0, 0}); }

  // The modes are derived from the config, so they are worked out again after the type changes,
  // and the log is opened last, once its new content is in place. A test may call this again to
  // replace the log.
  void useLog(const std::string& content, int databaseType) {
    tp.files.addFile(kTransferLog, content);
    door.settings.config.databaseType = static_cast<uint8_t>(databaseType);
    door.settings.modes = doorModesOf(door.settings.config);
    door.openLog();
  }
  // Profiles FILE.ZIP from the S prompt.
  std::string profile(const std::string& name = "FILE.ZIP") {
    type(name);
    // False means the door carries on after the profile; a PPE run gets true instead and has its
    // own test.
    EXPECT_FALSE(select());
    return sent();
  }
  // Leaves lastTransferTime at its default; a test that depends on the minute sets it afterwards.
  DatabaseHeader header(int firstDay, int lastDay, int32_t logOffset) {
    DatabaseHeader h;
    h.firstTransferDate = static_cast<int16_t>(firstDay);
    h.lastTransferDate = static_cast<int16_t>(lastDay);
    h.logOffset = logOffset;
    return h;
  }
};

// In most tests kMar1 is the upload date in the record and kApr2 the last day the database has
// counted, so log lines of 04-01 are old and those of 04-03 are new.
const int kMar1 = dayNumber(1994, 3, 1);
const int kApr2 = dayNumber(1994, 4, 2);

TEST_F(TransferProfile, DatabaseCountPlusTheLogsNewLines) {
  writeDatabase({test::transferRecord("FILE.ZIP", "JOHN DOE", static_cast<int16_t>(kMar1), 7,
                                      static_cast<int16_t>(kApr2))},
                header(dayNumber(1993, 1, 1), kApr2, 0));
  // Only the first and last lines name FILE.ZIP in the file field, so 7 + 2 = 9 downloads.
  // FILE.ZIPX is a longer name, and the third line has FILE.ZIP as its caller.
  useLog(logLine("RD", "ANN", "04-03-94", "FILE.ZIP") +
             logLine("RD", "BOB", "04-03-94", "FILE.ZIPX") +
             logLine("RD", "FILE.ZIP", "04-04-94", "OTHER.ZIP") +
             logLine("RD", "CID", "04-05-94", "FILE.ZIP"),
         3);
  std::string out = profile();
  // The blanks are part of the check: the uploader is padded to a fixed width, so a longer name is
  // followed by fewer of them.
  EXPECT_NE(out.find("Name FILE.ZIP by JOHN DOE                  on 03-01-1994"), std::string::npos)
      << out;
  // The log's dates are shown as the database's are.
  EXPECT_NE(out.find("Downloads 9            last 04-05-1994"), std::string::npos) << out;
  // The range joins both sources: its first day is the database's and its last day the log's.
  EXPECT_NE(out.find("Records 01-01-1993 to 04-05-1994"), std::string::npos) << out;
  EXPECT_NE(callerLog().find("Profile executed on file (FILE.ZIP)"), std::string::npos);
  EXPECT_FALSE(door.database.isOpen());
}

TEST_F(TransferProfile, AnUploadLineReplacesTheUploaderAndRestartsTheCounts) {
  writeDatabase({test::transferRecord("FILE.ZIP", "JOHN DOE", static_cast<int16_t>(kMar1), 2, 0)},
                header(1, kApr2, 0));
  // The upload drops the record's 2 downloads along with JOHN DOE. The escape byte in the new name
  // must reach the caller as a question mark, or the log could send control sequences to the
  // screen.
  useLog(logLine("LU", "NEW \x1b[2JGUY", "04-03-94", "FILE.ZIP"), 3);
  std::string out = profile();
  EXPECT_NE(out.find("by NEW ?[2JGUY"), std::string::npos) << out;
  EXPECT_NE(out.find("on 04-03-1994"), std::string::npos);
  EXPECT_NE(out.find("Downloads 0            last Unavailable"), std::string::npos);
}

TEST_F(TransferProfile, TypeThreeReadsWhatTheNextUpdateWouldCount) {
  std::string old = logLine("RD", "ANN", "04-01-94", "FILE.ZIP");
  std::string fresh = logLine("RD", "BOB", "04-03-94", "FILE.ZIP");
  // The offset is the length of `old`, so reading starts at `fresh` and the count is 7 + 1 = 8.
  writeDatabase({test::transferRecord("FILE.ZIP", "JOHN", static_cast<int16_t>(kMar1), 7, 0)},
                header(1, kApr2, static_cast<int32_t>(old.size())));
  useLog(old + fresh, 3);
  EXPECT_NE(profile().find("Downloads 8 "), std::string::npos);

  // A log restarted since the update is shorter than the offset: it is read
  // from its start, and what is newer than the database's last transfer
  // counts.
  writeDatabase({test::transferRecord("FILE.ZIP", "JOHN", static_cast<int16_t>(kMar1), 7, 0)},
                header(1, kApr2, 5000));
  useLog(old + fresh, 3);
  std::string out = profile();
  EXPECT_NE(out.find("Downloads 8 "), std::string::npos) << out;
  EXPECT_NE(out.find("to 04-03-1994"), std::string::npos);
  // With the offset still at 5000, the log is read from its start, but its one line is of 04-01.
  // Nothing is added, and the last date stays the database's own 04-02.
  useLog(old, 3);
  out = profile();
  EXPECT_NE(out.find("Downloads 7 "), std::string::npos) << out;
  EXPECT_NE(out.find("to 04-02-1994"), std::string::npos);

  // From the start: the lines the database already counts are passed over,
  // and from the first newer one on every line counts.
  writeDatabase({test::transferRecord("FILE.ZIP", "JOHN", static_cast<int16_t>(kMar1), 7, 0)},
                header(1, kApr2, 0));
  useLog(old + fresh, 3);
  EXPECT_NE(profile().find("Downloads 8 "), std::string::npos);
  // Here the newer line comes first, so the 04-01 line after it counts too: 7 + 2 = 9. Testing
  // each line's date by itself would give 8.
  useLog(fresh + old, 3);
  EXPECT_NE(profile().find("Downloads 9 "), std::string::npos);

  // The minute of the database's last transfer is counted already.
  DatabaseHeader h = header(1, kApr2, 0);
  // Seconds since midnight: 36000 is 10:00, the time logLine writes. The 04-02 line falls in that
  // minute and is passed over, so only `fresh` counts.
  h.lastTransferTime = 10 * 3600;
  writeDatabase({test::transferRecord("FILE.ZIP", "JOHN", static_cast<int16_t>(kMar1), 7, 0)}, h);
  useLog(logLine("RD", "ANN", "04-02-94", "FILE.ZIP") + fresh, 3);
  EXPECT_NE(profile().find("Downloads 8 "), std::string::npos);
}

TEST_F(TransferProfile, NothingPastTheCountedLogIsNoScanAndNoDot) {
  const std::string old = logLine("RD", "ANN", "04-01-94", "FILE.ZIP");
  for (const bool more : {false, true}) {
    // The offset is the end of `old`: the first pass has nothing left to read, the second has one
    // line.
    writeDatabase({test::transferRecord("FILE.ZIP", "JOHN", static_cast<int16_t>(kMar1), 7, 0)},
                  header(1, kApr2, static_cast<int32_t>(old.size())));
    useLog(more ? old + logLine("RD", "BOB", "04-03-94", "FILE.ZIP") : old, 3);
    const std::string out = profile();
    EXPECT_NE(out.find(more ? "Downloads 8 " : "Downloads 7 "), std::string::npos) << out;
    // "Searching", then the progress dot of the one chunk read, if any.
    const size_t searching = out.find("Searching");
    ASSERT_NE(searching, std::string::npos);
    // "Searching" has 9 letters, so a progress dot stands exactly 9 places on. Looking for just
    // any dot would not do, as the file name printed later holds one.
    EXPECT_EQ(out.find('.', searching) == searching + 9, more) << out;
  }
}

TEST_F(TransferProfile, OnlyTransfersCountAndACommaNameIsOneName) {
  // Of these five lines, three are transfers. Only the (D) line of 01-04 adds a download to
  // FILE.ZIP, while the OTHER.ZIP line still moves the end of the range to 01-06. BOB's line has
  // no time field, so it is one comma short.
  useLog(logLine("(U)", "SMITH, JANE", "01-02-94", "FILE.ZIP") +
             logLine("(X)", "ANN", "01-03-94", "FILE.ZIP") +  // no upload: another kind
             logLine("(D)", "DOE, JOHN", "01-04-94", "FILE.ZIP") +
             "(D),BOB,01-05-94,FILE.ZIP,Z,0,1\r\n" +  // not well formed
             logLine("(D)", "DOE, JOHN", "01-06-94", "OTHER.ZIP"),
         1);
  std::string out = profile();
  EXPECT_NE(out.find("by SMITH,JANE                on 01-02-1994"), std::string::npos) << out;
  EXPECT_NE(out.find("Downloads 1            last 01-04-1994"), std::string::npos) << out;
  // The last date is the date field of the last line, not a piece of a name.
  EXPECT_NE(out.find("Records 01-02-1994 to 01-06-1994"), std::string::npos) << out;
}

TEST_F(TransferProfile, TheLastDateIsTheNewestTransfer) {
  // A node whose clock is behind wrote the log's last line.
  useLog(logLine("(U)", "ANN", "01-02-94", "FILE.ZIP") +
             logLine("(D)", "BOB", "01-06-94", "X.ZIP") +
             logLine("(D)", "CID", "01-03-94", "FILE.ZIP"),
         1);
  std::string out = profile();
  // The two dates have different scopes: the last download is FILE.ZIP's own, while the range ends
  // with the newest transfer of any file, here X.ZIP on 01-06.
  EXPECT_NE(out.find("Downloads 1            last 01-03-1994"), std::string::npos) << out;
  EXPECT_NE(out.find("Records 01-02-1994 to 01-06-1994"), std::string::npos) << out;
}

TEST_F(TransferProfile, ALineDatedAheadOfTomorrowCountsNowhere) {
  // Today is 12-01-1994: a node a day ahead is not wrong, a clock set to
  // 2060 is.
  useLog(logLine("(U)", "ANN", "11-02-94", "FILE.ZIP") +
             logLine("(D)", "BOB", "12-02-94", "FILE.ZIP") +
             logLine("(D)", "CID", "12-03-94", "FILE.ZIP") +
             logLine("(U)", "DAN", "01-01-60", "FILE.ZIP"),
         1);
  // The line of 12-02 is one day ahead and counts, the one of 12-03 does not. Had DAN's upload
  // been taken, it would have replaced ANN and set the downloads back to 0.
  std::string out = profile();
  EXPECT_NE(out.find("by ANN "), std::string::npos) << out;
  EXPECT_NE(out.find("Downloads 1            last 12-02-1994"), std::string::npos) << out;
  EXPECT_NE(out.find("Records 11-02-1994 to 12-02-1994"), std::string::npos) << out;
}

TEST_F(TransferProfile, AnLfLogGivesTheProfileOfItsCrLfTwin) {
  std::string crlf;
  for (int i = 1; i <= 300; ++i) {  // more than a chunk
    // Days run from 1 to 28, so each date is valid in January; the zero is added for days below
    // 10.
    const std::string date =
        "01-" + std::string(i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1) + "-94";
    // Each 50th line is an upload, but 150 and 300 divide by 3 and so name OTHER.ZIP. That leaves
    // 250 as the last upload of FILE.ZIP. The log comes to over 14,000 bytes with either line
    // ending.
    crlf += logLine(i % 50 == 0 ? "(U)" : "(D)", "CALLER " + std::to_string(i), date,
                    i % 3 ? "FILE.ZIP" : "OTHER.ZIP");
  }
  std::string lf = crlf;
  for (size_t at = lf.find("\r\n"); at != std::string::npos; at = lf.find("\r\n", at))
    lf.erase(at, 1);
  useLog(crlf, 1);
  const std::string fromCrLf = profile();
  useLog(lf, 1);
  const std::string fromLf = profile();
  // Checked first, because two profiles that both found nothing would also be equal.
  EXPECT_NE(fromCrLf.find("by CALLER 250"), std::string::npos) << fromCrLf;
  EXPECT_EQ(fromLf, fromCrLf);
}

TEST_F(TransferProfile, LogOnlyAndNothingFound) {
  useLog(
      logLine("LU", "ANN", "01-02-94", "FILE.ZIP") + logLine("RD", "BOB", "01-03-94", "FILE.ZIP"),
      1);
  std::string out = profile();
  EXPECT_NE(out.find("by ANN "), std::string::npos) << out;
  EXPECT_NE(out.find("Downloads 1            last 01-03-1994"), std::string::npos);
  EXPECT_NE(out.find("Records 01-02-1994 to 01-03-1994"), std::string::npos);

  // The file is on disk but in no log line, so it still gets a profile, with no uploader and a
  // count of 0.
  tp.files.addFile("C:\\FILES\\NEW.ZIP", "n");
  out = profile("NEW.ZIP");
  EXPECT_NE(out.find("Name NEW.ZIP by Unavailable"), std::string::npos) << out;
  EXPECT_NE(out.find("Downloads 0            last Unavailable"), std::string::npos);
}

TEST_F(TransferProfile, LevelsHideWhatTheCallerMayNotSee) {
  writeDatabase({test::transferRecord("FILE.ZIP", "JOHN DOE", static_cast<int16_t>(kMar1), 0, 0)},
                header(1, 1, 0));
  // One above the level 50 that picks INFOZ50 in the empty file test. The record does hold an
  // uploader and a count, so "Unavailable" here comes from the levels.
  door.settings.config.uploaderSecurity = 51;
  door.settings.config.downloadCountSecurity = 51;
  std::string out = profile();
  EXPECT_NE(out.find("by Unavailable"), std::string::npos) << out;
  EXPECT_NE(out.find("Downloads Unavailable"), std::string::npos);
}

TEST_F(TransferProfile, InvalidDatabaseGoesBackToTheLoop) {
  for (int16_t version : {199, 9889}) {
    DatabaseHeader h;
    h.formatVersion = version;
    writeDatabase({}, h);
    std::string out = profile();
    EXPECT_NE(out.find("KORVA.DAT is not a valid KORVA database! Contact VESK."),
              std::string::npos);
    // No profile may follow the message, and the database must be closed again, since the door
    // goes on to the next request.
    EXPECT_EQ(out.find("Name "), std::string::npos);
    EXPECT_FALSE(door.database.isOpen());
  }
  tp.files.addFile(kDatabase, std::string(100, '\0'));  // shorter than a header
  EXPECT_NE(profile().find("not a valid KORVA database"), std::string::npos);
  // One failure is noted for each refusal: the two versions and the short file. The note gives the
  // database's full path, while the caller is shown only KORVA.DAT.
  ASSERT_EQ(tp.system.failures.size(), 3u);
  EXPECT_EQ(tp.system.failures[0],
            std::string("korva: ") + kDatabase + " is not a valid KORVA database");
}

// Records given out of class order: classEnd leaves ZED.ZIP outside 'Z',
// where a lookup of FILE.ZIP would stop before it found its record.
TEST_F(TransferProfile, DatabaseWhoseClassEndMisleadsIsRefused) {
  writeDatabase({test::transferRecord("ZED.ZIP", "ANN", static_cast<int16_t>(kMar1), 5, 0),
                 test::transferRecord("FILE.ZIP", "ANN", static_cast<int16_t>(kMar1), 5, 0)},
                header(1, 1, 0));
  const std::string out = profile();
  EXPECT_NE(out.find("KORVA.DAT is not a valid KORVA database! Contact VESK."), std::string::npos)
      << out;
  EXPECT_EQ(out.find("Name "), std::string::npos);
  EXPECT_FALSE(door.database.isOpen());
}

TEST_F(TransferProfile, TruncatedDatabaseFindsWhatItHolds) {
  writeDatabase({test::transferRecord("FILE.ZIP", "ANN", static_cast<int16_t>(kMar1), 5, 0),
                 test::transferRecord("FILE2.ZIP", "BOB", static_cast<int16_t>(kMar1), 6, 0)},
                header(1, 1, 0));
  std::string bytes = tp.files.contents(kDatabase).value();
  // The cut falls in the second record. The first is whole and must still be found, whatever count
  // the header gives; the second must read as missing and not as a half-filled record.
  tp.files.addFile(kDatabase, bytes.substr(0, bytes.size() - 20));  // the header claims 2 records
  EXPECT_NE(profile().find("Name FILE.ZIP by ANN"), std::string::npos);
  tp.files.addFile("C:\\FILES\\FILE2.ZIP", "2");
  EXPECT_NE(profile("FILE2.ZIP").find("Name FILE2.ZIP by Unavailable"), std::string::npos);
}

TEST_F(TransferProfile, EmptyFileUsesInfozWhenThereIsOne) {
  tp.files.addFile("C:\\FILES\\EMPTY.ZIP", "");
  // Without an INFOZ file, an empty file gets the ordinary profile.
  EXPECT_NE(profile("EMPTY.ZIP").find("Name EMPTY.ZIP"), std::string::npos);
  tp.files.addFile("C:\\KORVA\\INFOZ", "Empty @FILENAME@\r\n");
  // With both files present the one for the caller's level wins over the plain INFOZ, and
  // @FILENAME@ in it is replaced by the name.
  tp.files.addFile("C:\\KORVA\\INFOZ50", "Empty at 50: @FILENAME@\r\n");
  EXPECT_NE(profile("EMPTY.ZIP").find("Empty at 50: EMPTY.ZIP"), std::string::npos);
}

TEST_F(TransferProfile, TrailingDotIsDroppedForTheLookup) {
  tp.files.addFile("C:\\FILES\\README", "r");
  writeDatabase({test::transferRecord("README", "ANN", static_cast<int16_t>(kMar1), 3, 0)},
                header(1, 1, 0));
  // The name without its dot is used both to find the record and as the name handed back to the
  // caller of select().
  EXPECT_NE(profile("README.").find("Name README by ANN"), std::string::npos);
  EXPECT_EQ(lastProfile.selectedFileName, "README");
}

TEST_F(TransferProfile, AShorterNameIsNoPrefixOfAnother) {
  tp.files.addFile("C:\\FILES\\FILE.ZI", "z");
  writeDatabase({test::transferRecord("FILE.ZIP", "ANN", static_cast<int16_t>(kMar1), 3, 0)},
                header(1, 1, 0));
  // FILE.ZI must not pick up FILE.ZIP's record, or the output would show ANN and 3 downloads.
  std::string out = profile("FILE.ZI");
  EXPECT_NE(out.find("Name FILE.ZI by Unavailable"), std::string::npos) << out;
  EXPECT_NE(out.find("Downloads 0 "), std::string::npos);
}

TEST_F(TransferProfile, PpeRunEndsAfterTheProfile) {
  door.settings.ppeMode = true;
  type("");
  // The name comes in as an argument and not from the prompt, which is why the prompt's text must
  // not appear in the output. True tells the caller to end the run.
  EXPECT_TRUE(select("FILE.ZIP"));
  std::string out = sent();
  EXPECT_NE(out.find("Name FILE.ZIP"), std::string::npos);
  EXPECT_NE(out.find("Press (Enter) to continue? "), std::string::npos);
  EXPECT_EQ(out.find("Checking transfer profile request"), std::string::npos);
}

TEST_F(TransferProfile, UtilityModeWithoutMatchesAsksAgain) {
  door.settings.utilityMode = true;
  door.caller.line.utilityMode = true;
  door.caller.line.remote = false;
  door.takeCaller();
  // The first Enter ends the name; the second is there for the door to read once the search has
  // found nothing.
  tp.keyboard.type("GONE.ZIP\r\r");
  EXPECT_FALSE(select());
  EXPECT_EQ(lastProfile.selectedFileName, "");
  EXPECT_TRUE(door.terminal.held());
}

TEST_F(TransferProfile, TheLogCountsTheWholeNameInAnyCase) {
  const std::string longName = "My Long Document Name.pdf";
  tp.files.addFile("C:\\FILES\\" + longName, "d");
  useLog(logLine("LU", "ANN", "01-02-94", "MY LONG DOCUMENT NAME.PDF") +
             logLine("RD", "BOB", "01-03-94", longName) +
             logLine("RD", "CID", "01-04-94", "my long document name.pdf") +
             logLine("RD", "DAN", "01-05-94", "My Long Docu") +  // what an older kvdbm kept
             logLine("RD", "EVE", "01-06-94", longName + ".bak"),
         1);
  // Typed in small letters but shown as the disk spells it. BOB and CID make 2 downloads; DAN's
  // cut name and EVE's longer one are other files, so the last date is CID's 01-04 although later
  // lines follow.
  const std::string out = profile("my long document name.pdf");
  EXPECT_NE(out.find("Name " + longName + " by ANN "), std::string::npos) << out;
  EXPECT_NE(out.find("Downloads 2            last 01-04-1994"), std::string::npos) << out;
  EXPECT_EQ(lastProfile.selectedFileName, longName);
  EXPECT_NE(callerLog().find("Profile executed on file (" + longName + ")"), std::string::npos);
}

TEST_F(TransferProfile, UtilityModeShowsTheNameAsTheLogHoldsIt) {
  // No disk to ask: the name as the log first wrote it, else as typed, in
  // capitals.
  door.settings.utilityMode = true;
  door.caller.line.utilityMode = true;
  door.caller.line.remote = false;
  door.caller.flags.displayOn = true;
  door.takeCaller();
  useLog(
      logLine("LU", "ANN", "01-02-94", "game.zip") + logLine("RD", "BOB", "01-03-94", "GAME.ZIP"),
      1);
  tp.keyboard.type("Game.Zip\r");
  EXPECT_FALSE(select());
  // The first line's spelling wins over both the typed one and the later GAME.ZIP, yet that later
  // line still counts as a download of the same file.
  EXPECT_EQ(lastProfile.selectedFileName, "game.zip");
  EXPECT_EQ(lastProfile.downloadTotal, 1);
  tp.keyboard.type("gone.zip\r\r");
  EXPECT_FALSE(select());
  // The message is looked for on the local screen, whose rows and columns count from 1. The rows
  // are joined without a break, so text running over a row's end would still be found.
  std::string screen;
  for (int row = 1; row <= 23; ++row) {
    for (int col = 1; col <= 80; ++col) screen += door.terminal.screen().cells().at(row, col).ch;
  }
  EXPECT_NE(screen.find("No matches for GONE.ZIP were found..."), std::string::npos);
}

}  // namespace
}  // namespace korva::door
