// The update command against the plain pass-by-pass model, on generated logs.
#include <gtest/gtest.h>

#include "manager/update_log_generator.h"
#include "manager/update_model.h"
#include "manager/update_command_runner.h"

namespace korva {
namespace {

using update_test::generateDatabase;
using update_test::generateLog;
using update_test::LogShape;
using update_test::runCommand;

struct Case {
  const char* what;
  LogShape first;        // the log of a first run (lines 0: no first run)
  int extraLines;        // lines the host adds before the second run
  int type;
  int storedRecords;     // a database generated beforehand
};

const Case kCases[] = {
    {"new database, several passes", {1, 3000, 20000}, 0, 3, 0},
    {"resumed run, type 3", {2, 2500, 12000}, 9000, 3, 0},
    {"resumed run, type 2", {3, 2500, 12000}, 9000, 2, 0},
    {"stored records and a log", {4, 1500, 15000}, 0, 3, 4000},
    {"stored records, resumed", {5, 1200, 6000}, 6000, 3, 3000},
    {"few names, one pass", {6, 40, 3000}, 2000, 3, 0},
    {"lines longer than a chunk", {7, 800, 12000, 0, true, true}, 3000, 3, 0},
    {"text without a CR at the end", {8, 600, 5000, 0, true, false, true, true}, 0, 2, 0},
    {"an old line last, after passes", {9, 2500, 9000, 0, true, false, false, false, true}, 4000, 3, 0},
};

TEST(UpdateEquivalence, LeavesTheBytesOfThePassByPassMerge) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::string db = c.storedRecords ? generateDatabase(c.first.seed, c.storedRecords) : "";
    std::string log = generateLog(c.first);
    std::string model = update_model::updateDatabase(db, log, c.type);
    std::string real = runCommand(db, log, c.type);
    ASSERT_EQ(real.size(), model.size());
    ASSERT_TRUE(real == model);
    if (c.extraLines == 0) continue;
    // The host goes on writing; the next run starts from what this one left.
    LogShape more = c.first;
    more.seed += 100;
    more.lines = c.extraLines;
    more.firstDay += 120;
    std::string longer = log + generateLog(more);
    std::string modelNext = update_model::updateDatabase(model, longer, c.type);
    ASSERT_TRUE(runCommand(real, longer, c.type) == modelNext);
    // A log started afresh (rotated): shorter than the stored offset.
    std::string rotated = generateLog(more);
    ASSERT_TRUE(runCommand(real, rotated, c.type) ==
                update_model::updateDatabase(model, rotated, c.type));
  }
}

TEST(UpdateEquivalence, ModelSeesThePassesAndTheCases) {
  // Guards the generated logs: they must reach what the comparison is about.
  std::string log = generateLog(kCases[0].first);
  std::string db = update_model::updateDatabase("", log, 3);
  int32_t records = static_cast<int32_t>((db.size() - 144) / 48);
  EXPECT_GT(records, 2000);
  EXPECT_NE(log.find(", JOHN"), std::string::npos);
  EXPECT_NE(db.find("VERYLONGNAME"), std::string::npos);
  EXPECT_EQ(log.substr(16383, 2), "\r\n");  // the first chunk ends on a CR
}

}  // namespace
}  // namespace korva
