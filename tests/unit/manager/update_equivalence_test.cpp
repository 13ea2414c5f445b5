// The update command against the plain pass-by-pass model, on generated
// logs, read by any number of workers in stretches of any length: also on
// logs that break what reading in stretches relies on (lines longer than a
// chunk, CRs that are no line end, dates that go back, a date test that
// opens late), which are read chunk by chunk.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "manager/update_command_runner.h"
#include "manager/update_log_generator.h"
#include "manager/update_model.h"

namespace korva::manager {
namespace {

using update_test::generateDatabase;
using update_test::generateLog;
using update_test::LogShape;
using update_test::runCommand;
using update_test::runFileWork;

// One run to compare: the database before, the log, the database type and
// the machine's date.
struct Run {
  std::string database, log;
  int type = 3;
  std::string today = "06-01-2030";
};

// Records enough that the rewrite reads the stored ones in more than one
// block.
constexpr int kLargeDatabase = 16000;
constexpr uint32_t kLargeSeed = 2;  // one whose long records cross the first block's end

// The ways of reading the log that must all leave the model's bytes.
struct Reading {
  int workers;
  int64_t stretch;
};
const Reading kReadings[] = {{2, 1 << 20}, {3, 65536}, {8, 4099}, {5, 777}};

// Compares every way of running the update with the model; returns the
// model's database.
std::string compared(const Run& run) {
  const std::string model =
      update_model::updateDatabase(run.database, run.log, run.type, run.today);
  EXPECT_TRUE(runCommand(run.database, run.log, run.type, run.today) == model) << "the command";
  EXPECT_TRUE(runCommand(run.database, run.log, run.type, run.today, 4) == model) << "4 processors";
  for (const Reading& r : kReadings) {
    EXPECT_TRUE(runFileWork(run.database, run.log, run.type, r.workers, r.stretch, run.today) ==
                model)
        << r.workers << " workers, stretches of " << r.stretch;
  }
  return model;
}

std::string withLfEnds(std::string log) {
  std::string out;
  for (size_t i = 0; i < log.size(); ++i)
    if (!(log[i] == '\r' && i + 1 < log.size() && log[i + 1] == '\n')) out += log[i];
  return out;
}

// A CR that ends no line, every `every` lines.
std::string withStrayCrs(std::string log, size_t every) {
  size_t lines = 0;
  for (size_t at = log.find('\n'); at != std::string::npos; at = log.find('\n', at + 1))
    if (++lines % every == 0 && at + 10 < log.size()) log.insert(at + 6, "\r");
  return log;
}

// The database with its fingerprint gone, as an older version wrote it.
std::string withoutFingerprint(std::string db) {
  db.replace(130, 14, std::string(14, '\0'));
  return db;
}

struct Case {
  const char* what;
  std::function<void()> check;
};

TEST(UpdateEquivalence, LeavesTheBytesOfThePassByPassMerge) {
  const std::vector<Case> cases = {
      {"new database, several passes, then more lines and a rotated log",
       [] {
         const LogShape shape{1, 3000, 20000};
         const std::string log = generateLog(shape);
         const std::string first = compared({"", log});
         LogShape more = shape;
         more.seed += 100;
         more.lines = 9000;
         more.firstDay += 120;
         compared({first, log + generateLog(more)});
         compared({first, generateLog(more)});  // shorter than the stored offset
         compared({first, generateLog(more), 2});
       }},
      {"stored records, resumed with either type",
       [] {
         const LogShape shape{5, 1200, 6000};
         const std::string log = generateLog(shape);
         const std::string first = compared({generateDatabase(5, 3000), log});
         LogShape more = shape;
         more.seed += 7;
         more.firstDay += 60;
         compared({first, log + generateLog(more), 3});
         compared({first, log + generateLog(more), 2});
       }},
      {"a database of an older version: the date test, opening late",
       [] {
         const LogShape shape{3, 2500, 12000};
         const std::string log = generateLog(shape);
         const std::string old = withoutFingerprint(update_model::updateDatabase("", log, 3));
         LogShape more = shape;
         more.seed += 11;
         more.firstDay += 120;
         const std::string longer = log + generateLog(more);
         compared({old, longer, 3});
         compared({old, longer, 2});
       }},
      {"the head of the log trimmed",
       [] {
         const std::string log = generateLog({4, 1500, 15000});
         const std::string first = compared({"", log, 3});
         LogShape more{14, 1500, 15000};
         more.firstDay += 400;
         const std::string trimmed =
             log.substr(log.find('\n', log.size() / 2) + 1) + generateLog(more);
         compared({first, trimmed, 3});
       }},
      {"few names, one pass; LF line ends; a line still being written",
       [] {
         LogShape shape{6, 40, 3000};
         shape.partialLast = true;
         const std::string log = withLfEnds(generateLog(shape));
         const std::string first = compared({"", log});
         compared({first, log + "R.ZIP,Z,0,1\n" + withLfEnds(generateLog({16, 40, 2000, 90}))});
       }},
      {"lines longer than a chunk",
       [] {
         compared({"", generateLog({7, 800, 12000, 0, true, true})});
       }},
      {"CRs that end no line",
       [] {
         compared({"", withStrayCrs(generateLog({17, 800, 9000}), 700)});
       }},
      {"text without a CR at the end, an old line last",
       [] {
         compared({"", generateLog({8, 600, 5000, 0, true, false, true, true}), 2});
       }},
      {"lines dated ahead of the machine's date",
       [] {
         compared({"", generateLog({9, 2500, 12000}), 3, "03-01-2024"});
       }},
      {"names as Linux hosts log them: long, mixed case, one name in two cases",
       [] {
         LogShape shape{21, 2500, 14000};
         shape.linuxNames = true;
         const std::string log = generateLog(shape);
         const std::string first = compared({"", log});
         LogShape more = shape;
         more.seed += 5;
         more.firstDay += 50;
         compared({first, log + generateLog(more)});
       }},
      {"an older kvdbm's database: lower-case names moved and merged, cut names kept",
       [] {
         LogShape shape{22, 1500, 8000};
         shape.linuxNames = true;
         compared({generateDatabase(23, 3000, true, true), generateLog(shape)});
       }},
      {"long records on the ends of the rewrite's blocks",
       [] {
         LogShape shape{24, 1200, 6000};
         shape.linuxNames = true;
         compared({generateDatabase(kLargeSeed, kLargeDatabase, true, false), generateLog(shape)});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.check();
  }
}

// Whether a long record runs across the end of the rewrite's first block.
bool longRecordAcrossABlock(const std::string& db) {
  int64_t slot = 0;
  const int64_t total = static_cast<int64_t>((db.size() - 144) / 48);
  while (slot < total) {
    const char* at = db.data() + 144 + 48 * slot;
    const int64_t n = at[1] == 1 ? 1 + (static_cast<uint8_t>(at[2]) + 45) / 46 : 1;
    if (slot < 21845 && slot + n > 21845) return true;
    slot += n;
  }
  return false;
}

TEST(UpdateEquivalence, ModelSeesThePassesAndTheCases) {
  // Guards the generated logs: they must reach what the comparison is about.
  std::string log = generateLog({1, 3000, 20000});
  std::string db = update_model::updateDatabase("", log, 3);
  int32_t records = static_cast<int32_t>((db.size() - 144) / 48);
  EXPECT_GT(records, 2000);
  EXPECT_NE(log.find(", JOHN"), std::string::npos);
  EXPECT_NE(db.find("VERYLONGNAME"), std::string::npos);
  EXPECT_EQ(log.substr(16383, 2), "\r\n");  // the first chunk ends on a CR
  // Some of its lines lie after 03-01-2024, some before.
  std::string early = update_model::updateDatabase("", log, 3, "03-01-2024");
  EXPECT_LT(early.size(), db.size());
  EXPECT_GT(early.size(), 144u + 48 * 100);

  // The Linux names reach long records of 255 bytes, names in two cases,
  // names no file has; the stored databases reach what their cases are
  // about.
  LogShape linux{21, 2500, 14000};
  linux.linuxNames = true;
  const std::string names = generateLog(linux);
  EXPECT_NE(names.find(".bin,"), std::string::npos);  // 255 bytes
  EXPECT_NE(names.find('\x01'), std::string::npos);   // a name no file has
  EXPECT_NE(names.find(" "), std::string::npos);
  const std::string older = generateDatabase(23, 3000, true, true);
  EXPECT_EQ(older[0], static_cast<char>(210));
  // Lower-case names in class '[' whose twins stand in their letter class.
  int twins = 0;
  for (size_t at = 144; at + 48 <= older.size(); at += 48) {
    const std::string name = older.substr(at, 12);
    if (name[0] < 'a' || name[0] > 'z') continue;
    twins += older.find(static_cast<char>(name[0] - 32) + name.substr(1)) != std::string::npos;
  }
  EXPECT_GT(twins, 10);
  const std::string large = generateDatabase(kLargeSeed, kLargeDatabase, true, false);
  EXPECT_GT(large.size(), 144u + 48 * 21845);
  EXPECT_TRUE(longRecordAcrossABlock(large));
}

}  // namespace
}  // namespace korva::manager
