#include "door/profile/transfer_log_profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <list>
#include <string>

#include "common/dates.h"
#include "common/log_fingerprint.h"
#include "support/memory_files.h"

namespace korva::door {
namespace {

// Parsed transfer lines; the texts they point into live as long as this.
class Lines {
 public:
  const TransferLine& operator()(const std::string& text) {
    texts_.push_back(text);
    TransferLine& line = lines_.emplace_back();
    EXPECT_TRUE(parser_.parse(texts_.back(), line)) << text;
    return line;
  }

 private:
  std::list<std::string> texts_;
  std::list<TransferLine> lines_;
  TransferLineParser parser_;
};

// What a database record gave a profile: JOHN DOE's upload of 03-01-1994
// and `count` downloads, the last on 04-02-1994.
ProfileValues fromDatabase(int32_t count) {
  ProfileValues p;
  p.recordFound = p.uploadKnown = true;
  p.uploaderRaw = "JOHN DOE";
  p.uploadDateRaw = "03-01-1994";
  p.downloadTotal = count;
  p.lastDownloadRaw = "04-02-1994";
  return p;
}

TEST(LogProfile, DownloadsAddToTheRecord) {
  Lines line;
  ProfileValues p = fromDatabase(7);
  takeTransfer(p, line("(D),ANN SMITH,05-06-94,10:00,FILE.ZIP,Z,0,1"));
  takeTransfer(p, line("(D),BOB JONES,05-07-1994,10:00,FILE.ZIP,Z,0,1"));
  EXPECT_EQ(p.uploaderRaw, "JOHN DOE");
  EXPECT_EQ(p.uploadDateRaw, "03-01-1994");
  EXPECT_EQ(p.downloadTotal, 9);
  // Dates come out as the database's do, whatever form the log wrote.
  EXPECT_EQ(p.lastDownloadRaw, "05-07-1994");
}

TEST(LogProfile, AnUploadNamesTheUploaderAndRestartsTheCounts) {
  Lines line;
  ProfileValues p = fromDatabase(2);
  takeTransfer(p, line("(U),NEW UPLOADER,06-01-94,10:00,FILE.ZIP,Z,0,1"));
  EXPECT_TRUE(p.uploadKnown);
  EXPECT_EQ(p.uploaderRaw, "NEW UPLOADER");
  EXPECT_EQ(p.uploadDateRaw, "06-01-1994");
  EXPECT_EQ(p.downloadTotal, 0);
  EXPECT_EQ(p.lastDownloadRaw, "");
  takeTransfer(p, line("(D),ANN,06-02-94,10:00,FILE.ZIP,Z,0,1"));
  EXPECT_EQ(p.downloadTotal, 1);
  EXPECT_EQ(p.lastDownloadRaw, "06-02-1994");
}

TEST(LogProfile, TheUploaderAsARecordHoldsIt) {
  struct Case {
    std::string user;
    std::string shown;
  } cases[] = {
      {"SMITH, JOHN", "SMITH,JOHN"},  // one name, joined as the record keeps it
      {"SMITH ,  JOHN  ", "SMITH ,JOHN"},
      {"A VERY LONG USER NAME BEYOND 25", "A VERY LONG USER NAME BEY"},
      {"TWENTY FIVE CHARACTERS XY, Z", "TWENTY FIVE CHARACTERS XY"},
      {"TWENTY FOUR CHARACTERS X, ZED", "TWENTY FOUR CHARACTERS X,"},
      {"EVIL\x1b[2J", "EVIL?[2J"},
      {"", ""},
  };
  for (const auto& c : cases) {
    Lines line;
    ProfileValues p;
    takeTransfer(p, line("(U)," + c.user + ",06-01-94,10:00,FILE.ZIP,Z,0,1"));
    EXPECT_EQ(p.uploaderRaw, c.shown) << c.user;
    EXPECT_TRUE(p.uploadKnown);
  }
}

TEST(LogProfile, DownloadsStopAtTheLargestCount) {
  Lines line;
  ProfileValues p = fromDatabase(std::numeric_limits<int32_t>::max() - 1);
  for (int i = 0; i < 3; ++i) takeTransfer(p, line("(D),ANN,06-02-94,10:00,FILE.ZIP,Z,0,1"));
  EXPECT_EQ(p.downloadTotal, std::numeric_limits<int32_t>::max());
}

TEST(LogProfile, CountedHistory) {
  DatabaseHeader h;
  h.lastTransferDate = static_cast<int16_t>(dayNumber(1994, 5, 1));
  h.lastTransferTime = 10 * 3600 + 30 * 60;
  const CountedHistory counted(h);
  const CountedHistory nothing{DatabaseHeader{}};
  struct Case {
    std::string dateTime;
    bool uncounted;
  } cases[] = {
      {"04-30-94,23:59", false}, {"05-01-94,10:29", false}, {"05-01-94,10:30", false},
      {"05-01-94,10:31", true},  {"05-02-94,00:00", true},
  };
  for (const auto& c : cases) {
    Lines line;
    const TransferLine& t = line("(D),ANN," + c.dateTime + ",F.ZIP,Z,0,1");
    EXPECT_EQ(counted.isUncounted(t), c.uncounted) << c.dateTime;
    EXPECT_TRUE(nothing.isUncounted(t)) << c.dateTime;  // nothing counted yet: every line
  }
}

TEST(LogProfile, StartWhereTheNextUpdateWould) {
  const std::string first = "(D),ANN,04-01-94,10:00,F.ZIP,Z,0,1\r\n";
  const std::string log = first + "(D),BOB,04-03-94,10:00,F.ZIP,Z,0,1\r\n";
  const int64_t length = static_cast<int64_t>(log.size());
  const int16_t apr2 = static_cast<int16_t>(dayNumber(1994, 4, 2));
  const int16_t mar1 = static_cast<int16_t>(dayNumber(1994, 3, 1));
  const int32_t offset = static_cast<int32_t>(first.size());
  enum Stamp { kNone, kOfThisLog, kOfAnotherLog };
  struct Case {
    int type;
    int16_t lastDay;
    int32_t logOffset;
    std::string log;
    Stamp stamp;
    int64_t start;
    bool everyLine;
  } cases[] = {
      // A database that holds the fingerprint of the log it counted goes on
      // after it, and every line there counts; a log that is not the one
      // counted (its head trimmed, or started afresh) is read from its start.
      {3, apr2, offset, log, kOfThisLog, offset, true},
      {3, mar1, offset, log, kOfThisLog, offset, true},
      {3, apr2, offset, log, kOfAnotherLog, 0, false},
      {3, apr2, 5000, log, kOfThisLog, 0, false},  // the log is shorter than the offset
      // Older databases: the first line and the length decide.
      {3, apr2, offset, log, kNone, offset, false},
      {3, apr2, static_cast<int32_t>(length), log, kNone, length, false},  // nothing new since
      {3, apr2, 5000, log, kNone, 0, false},    // the log is shorter: restarted since
      {3, mar1, offset, log, kNone, 0, false},  // it starts after the database's last transfer
      {3, apr2, -1, log, kNone, 0, false},      // a damaged header
      {3, apr2, offset, "\r\n" + log.substr(2), kNone, offset,
       false},  // a first line that does not read
      {1, apr2, offset, log, kOfThisLog, 0, false},
  };
  for (const auto& c : cases) {
    test::MemoryFiles disk;
    disk.addFile("DOWNLOAD.TXT", c.log);
    disk.addFile("OTHER.TXT", "(D),CID,01-01-94,10:00,G.ZIP,Z,0,1\r\n" + c.log);
    FileServices files(disk);
    const int handle = files.openFile("DOWNLOAD.TXT", platform::kRead, platform::kDenyNone);
    DatabaseHeader h;
    h.lastTransferDate = c.lastDay;
    h.logOffset = c.logOffset;
    if (c.stamp != kNone) {
      const int stamped = files.openFile(c.stamp == kOfThisLog ? "DOWNLOAD.TXT" : "OTHER.TXT",
                                         platform::kRead, platform::kDenyNone);
      DatabaseHeader counted = h;
      counted.logOffset = std::min<int32_t>(c.logOffset, static_cast<int32_t>(c.log.size()));
      ASSERT_TRUE(stampCountedLog(files, stamped, counted));
      h.reservedBytes = counted.reservedBytes;
    }
    ConfigRecord record;
    record.databaseType = static_cast<uint8_t>(c.type);
    const ProfileLogStart start = profileLogStart(files, handle, static_cast<int64_t>(c.log.size()),
                                                  doorModesOf(record).database, h);
    EXPECT_EQ(start.position, c.start) << c.type << " " << c.lastDay << " " << c.logOffset;
    EXPECT_EQ(start.everyLine, c.everyLine) << c.type << " " << c.lastDay << " " << c.logOffset;
  }
}

TEST(LogProfile, FirstAndLastDates) {
  const int16_t mar1 = static_cast<int16_t>(dayNumber(1994, 3, 1));
  const int16_t apr2 = static_cast<int16_t>(dayNumber(1994, 4, 2));
  const int16_t may5 = static_cast<int16_t>(dayNumber(1994, 5, 5));
  struct Case {
    int16_t dbFirst, dbLast, firstLine, lastLine;
    std::string first, last;
  } cases[] = {
      {mar1, apr2, apr2, may5, "DB", "05-05-1994"},
      {mar1, apr2, 0, 0, "DB", "DB"},        // nothing read
      {mar1, may5, apr2, apr2, "DB", "DB"},  // the log's last line is older
      {0, 0, mar1, may5, "03-01-1994", "05-05-1994"},
  };
  for (const auto& c : cases) {
    ProfileValues p;
    p.firstDateText = p.lastDateText = "DB";
    DatabaseHeader h;
    h.firstTransferDate = c.dbFirst;
    h.lastTransferDate = c.dbLast;
    takeLogDates(p, h, c.firstLine, c.lastLine);
    EXPECT_EQ(p.firstDateText, c.first);
    EXPECT_EQ(p.lastDateText, c.last);
  }
}

}  // namespace
}  // namespace korva::door
