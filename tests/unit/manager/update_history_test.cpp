// What the database learns of the log's history over many runs: the first
// minute of a new log, lines out of time order, a host clock set far ahead,
// a log whose head the sysop trimmed, a line the host is still writing, and
// counts at the top of their field.
#include <gtest/gtest.h>

#include <vector>

#include "common/dates.h"
#include "common/transfer_database.h"
#include "manager/update_command_runner.h"

namespace korva::manager {
namespace {

using update_test::runCommand;

std::string log(const std::vector<std::string>& lines, const char* end = "\r\n") {
  std::string text;
  for (const auto& l : lines) text += l + end;
  return text;
}

std::string download(const std::string& date, const std::string& time, const std::string& name) {
  return "(D),BOB," + date + "," + time + "," + name + ",Z,0,2400";
}

// Download count of each record, by name.
std::vector<std::pair<std::string, int32_t>> counts(const std::string& db) {
  std::vector<std::pair<std::string, int32_t>> out;
  for (size_t at = kHeaderSize; at + kRecordSize <= db.size(); at += kRecordSize) {
    TransferRecord r = TransferRecord::parse(db.data() + at, 1, false);
    out.emplace_back(r.fileName.substr(0, r.fileName.find(' ')), r.downloadCount);
  }
  return out;
}

DatabaseHeader headerOf(const std::string& db) {
  return DatabaseHeader::parse(db.substr(0, kHeaderSize));
}

using Counts = std::vector<std::pair<std::string, int32_t>>;

TEST(UpdateHistory, NewDatabaseCountsTheLogsFirstMinute) {
  const std::string text =
      log({download("12-01-26", "00:00", "A.ZIP"), download("12-01-26", "00:00", "A.ZIP"),
           download("12-01-26", "00:01", "B.ZIP")});
  EXPECT_EQ(counts(runCommand("", text, 3)), (Counts{{"A.ZIP", 2}, {"B.ZIP", 1}}));
  // A database that exists but has counted nothing (last date 0) alike.
  const std::string empty = DatabaseHeader{}.serialize();
  EXPECT_EQ(counts(runCommand(empty, text, 2)), (Counts{{"A.ZIP", 2}, {"B.ZIP", 1}}));
}

// Two nodes whose clocks differ write one log: its lines are not in time
// order. Night after night the host appends and /UPDATE runs; each line
// counts once, whatever the database type.
TEST(UpdateHistory, LinesOutOfTimeOrderCountOnceOverManyRuns) {
  const std::vector<std::vector<std::string>> nights = {
      {download("12-01-26", "10:05", "A.ZIP"), download("12-01-26", "10:02", "A.ZIP")},
      {download("12-01-26", "10:03", "A.ZIP"), download("12-01-26", "10:06", "A.ZIP"),
       download("12-01-26", "10:04", "A.ZIP")},
      {download("12-01-26", "10:06", "A.ZIP")},  // the same minute as the newest
      {download("11-30-26", "23:59", "A.ZIP")},  // a fall-back of the clock
  };
  for (int type : {2, 3}) {
    SCOPED_TRACE(type);
    std::string text, db;
    int32_t lines = 0;
    for (const auto& night : nights) {
      text += log(night);
      lines += static_cast<int32_t>(night.size());
      db = runCommand(db, text, type);
      EXPECT_EQ(counts(db), (Counts{{"A.ZIP", lines}}));
    }
    const DatabaseHeader h = headerOf(db);
    EXPECT_EQ(dayToText(h.lastTransferDate), "12-01-2026");  // the newest line, not the last
    EXPECT_EQ(h.lastTransferTime, 10 * 3600 + 6 * 60);
  }
}

// A database written before the fingerprint (reserved bytes zero) resumes
// by the date test; with the newest transfer stored, lines that a slower
// node wrote before it are not counted again.
TEST(UpdateHistory, OldDatabaseWithoutFingerprintNeverCountsALineTwice) {
  std::string text =
      log({download("12-01-26", "10:05", "A.ZIP"), download("12-01-26", "10:02", "A.ZIP")});
  std::string db = runCommand("", text, 2);
  DatabaseHeader h = headerOf(db);
  h.reservedBytes = std::string(10, '\0');
  db = h.serialize() + db.substr(kHeaderSize);
  text += log({download("12-01-26", "10:07", "A.ZIP")});
  EXPECT_EQ(counts(runCommand(db, text, 2)), (Counts{{"A.ZIP", 3}}));
  EXPECT_EQ(counts(runCommand(db, text, 3)), (Counts{{"A.ZIP", 3}}));
}

TEST(UpdateHistory, LineDatedFarAheadCountsNowhere) {
  // Machine date 12-25-2026: the 26th is accepted, the 27th and 2060 are not.
  const std::string text =
      log({download("12-24-26", "10:00", "A.ZIP"), download("01-01-60", "10:01", "A.ZIP"),
           download("12-27-26", "10:02", "B.ZIP"), download("12-26-26", "10:03", "A.ZIP")});
  std::string db = runCommand("", text, 3, "12-25-2026");
  EXPECT_EQ(counts(db), (Counts{{"A.ZIP", 2}}));
  EXPECT_EQ(dayToText(headerOf(db).lastTransferDate), "12-26-2026");
  // Later lines still count, on either database type.
  const std::string more = text + log({download("12-26-26", "11:00", "A.ZIP")});
  EXPECT_EQ(counts(runCommand(db, more, 2, "12-26-2026")), (Counts{{"A.ZIP", 3}}));
  EXPECT_EQ(counts(runCommand(db, more, 3, "12-26-2026")), (Counts{{"A.ZIP", 3}}));
}

// The sysop keeps the newer half of the log; once it has grown past the old
// length, type 3 must not resume in the middle of lines never counted.
TEST(UpdateHistory, TrimmedHeadIsReadFromItsStart) {
  // Three days of lines; the sysop keeps the last two, whose first line is
  // older than the newest transfer counted.
  std::vector<std::string> first;
  for (int n = 0; n < 45; ++n) {
    char time[8];
    std::snprintf(time, sizeof time, "10:%02d", n % 15);
    const char* date = n < 15 ? "11-29-26" : n < 30 ? "11-30-26" : "12-01-26";
    first.push_back(download(date, time, n < 15 ? "OLD.ZIP" : "KEPT.ZIP"));
  }
  const std::string text = log(first);
  const std::string db = runCommand("", text, 3);
  ASSERT_EQ(counts(db), (Counts{{"KEPT.ZIP", 30}, {"OLD.ZIP", 15}}));

  std::string trimmed = text.substr(text.rfind('\n', text.find("KEPT.ZIP")) + 1);
  std::vector<std::string> later;
  for (int minute = 0; minute < 30; ++minute) {
    char time[8];
    std::snprintf(time, sizeof time, "11:%02d", minute);
    later.push_back(download("12-01-26", time, "NEW.ZIP"));
  }
  trimmed += log(later);
  ASSERT_GT(trimmed.size(), text.size());
  for (int type : {2, 3}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(counts(runCommand(db, trimmed, type)),
              (Counts{{"KEPT.ZIP", 30}, {"NEW.ZIP", 30}, {"OLD.ZIP", 15}}));
  }
}

// The host may be writing a line while /UPDATE reads: that line is counted
// by the next run, once it is whole.
TEST(UpdateHistory, LineTheHostIsStillWritingCountsNextRun) {
  const std::string whole = log({download("12-01-26", "10:00", "A.ZIP")});
  const std::string line = download("12-01-26", "10:00", "A.ZIP") + "\r\n";
  for (size_t cut : {size_t{10}, line.size() - 2, line.size() - 1}) {
    SCOPED_TRACE(cut);
    const std::string partial = whole + line.substr(0, cut);
    const std::string db = runCommand("", partial, 3);
    EXPECT_EQ(counts(db), (Counts{{"A.ZIP", cut == line.size() - 1 ? 2 : 1}}));
    EXPECT_EQ(counts(runCommand(db, whole + line, 3)), (Counts{{"A.ZIP", 2}}));
  }
}

TEST(UpdateHistory, LfLogReadsAsItsCrLfTwin) {
  const std::vector<std::string> lines = {
      "(U),SMITH, JOHN,12-01-26,10:00,A.ZIP,Z,0,2400", download("12-01-26", "10:01", "A.ZIP"),
      "(D),BOB,12-01-26,10:02,B.ZIP,Z,0",  // 6 commas: not well formed
      download("12-01-26", "10:03", "B.ZIP")};
  const std::string crlf = runCommand("", log(lines), 3);
  const std::string lf = runCommand("", log(lines, "\n"), 3);
  EXPECT_EQ(counts(lf), (Counts{{"A.ZIP", 1}, {"B.ZIP", 1}}));
  EXPECT_EQ(lf.substr(kHeaderSize), crlf.substr(kHeaderSize));
  EXPECT_EQ(headerOf(lf).lastTransferTime, headerOf(crlf).lastTransferTime);
  // Resumed on an LF log, the next lines count once.
  const std::string more = log(lines, "\n") + download("12-02-26", "09:00", "B.ZIP") + "\n";
  EXPECT_EQ(counts(runCommand(lf, more, 3)), (Counts{{"A.ZIP", 1}, {"B.ZIP", 2}}));
}

TEST(UpdateHistory, CountsStopAtTheLargestValue) {
  TransferRecord r;
  r.fileName = "A.ZIP";
  r.downloadCount = INT32_MAX - 1;
  DatabaseHeader h;
  h.firstTransferDate = h.lastTransferDate = static_cast<int16_t>(textToDay("11-01-2026"));
  h.classEnd.fill(0);
  for (int k = 1; k < kClassCount; ++k) h.classEnd[k] = 1;
  const std::string db = h.serialize() + r.serialize();
  const std::string text =
      log({download("12-01-26", "10:00", "A.ZIP"), download("12-01-26", "10:01", "A.ZIP"),
           download("12-01-26", "10:02", "A.ZIP")});
  EXPECT_EQ(counts(runCommand(db, text, 3)), (Counts{{"A.ZIP", INT32_MAX}}));
}

}  // namespace
}  // namespace korva::manager
