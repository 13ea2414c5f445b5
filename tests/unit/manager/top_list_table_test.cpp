#include "manager/top_list_table.h"

#include <gtest/gtest.h>

#include <tuple>

#include "common/dates.h"
#include "common/little_endian.h"
#include "common/transfer_database.h"

namespace korva::manager {
namespace {

std::string record(const std::string& name, int32_t count, const std::string& uploader = "",
                   const std::string& uploaded = "", const std::string& last = "") {
  std::string r(48, '\0');
  r.replace(0, 12, (name + std::string(12, ' ')).substr(0, 12));
  if (!uploader.empty()) r.replace(12, 25, (uploader + std::string(25, ' ')).substr(0, 25));
  writeInt16(r.data() + 37, static_cast<int16_t>(uploaded.empty() ? 0 : textToDay(uploaded)));
  writeInt32(r.data() + 39, count);
  writeInt16(r.data() + 43, static_cast<int16_t>(last.empty() ? 0 : textToDay(last)));
  return r;
}

std::vector<std::string> ranking(const TopTable& t) {
  std::vector<std::string> names;
  for (int p = 1; p <= kTopPlaces && t.at(p).downloadCount > 0; ++p)
    names.push_back(t.at(p).fileName);
  return names;
}

TEST(TopTable, TablesOfConsecutiveRunsMergeIntoTheTableOfOnePass) {
  // 130 records with many ties, so that places are decided across the cuts.
  std::vector<std::string> records;
  for (int i = 0; i < 130; ++i)
    records.push_back(record("F" + std::to_string(i) + ".ZIP", (i * 37) % 23));
  const std::vector<std::string> none;
  TopTable whole;
  for (const std::string& r : records) whole.offer(r.data(), 1, false, 1, none);
  for (const std::vector<size_t>& cuts : std::vector<std::vector<size_t>>{
           {0, 130}, {0, 1, 130}, {0, 65, 130}, {0, 10, 70, 129, 130}, {0, 43, 86, 130}}) {
    std::vector<TopTable> runs(cuts.size() - 1);
    for (size_t r = 0; r + 1 < cuts.size(); ++r)
      for (size_t i = cuts[r]; i < cuts[r + 1]; ++i)
        runs[r].offer(records[i].data(), 1, false, 1, none);
    for (size_t r = 1; r < runs.size(); ++r) runs[0].merge(runs[r]);
    EXPECT_EQ(ranking(runs[0]), ranking(whole)) << cuts.size() - 1 << " runs";
  }
}

TEST(TopTable, RanksByCountKeepingFileOrderForTies) {
  TopTable t;
  std::vector<std::string> none;
  for (auto& r : {record("FIVE.ZIP", 5), record("EARLY.ZIP", 17), record("LATE.ZIP", 17),
                  record("ZERO.ZIP", 0), record("MOST.ZIP", 20), record("FEW.ZIP", 2)})
    t.offer(r.data(), 1, false, 3, none);
  EXPECT_EQ(ranking(t),
            (std::vector<std::string>{"MOST.ZIP", "EARLY.ZIP", "LATE.ZIP", "FIVE.ZIP"}));
}

TEST(TopTable, KeepsFiftyAndLeavesBlockedNamesOut) {
  TopTable t;
  std::vector<std::string> block = parseBlockPatterns("*.GIF\r\nSECRET.*\r\n\r\nALL.*\r\n");
  EXPECT_EQ(block, (std::vector<std::string>{"*.GIF", "SECRET.*"}));
  t.offer(record("HUGE.GIF", 9999).data(), 1, false, 1, block);
  t.offer(record("SECRET.ZIP", 9998).data(), 1, false, 1, block);
  for (int i = 1; i <= 60; ++i)
    t.offer(record("F" + std::to_string(i), i).data(), 1, false, 1, block);
  EXPECT_EQ(t.at(1).downloadCount, 60);
  EXPECT_EQ(t.at(50).downloadCount, 11);
}

TEST(TopTable, AMinimumAppliedAfterTheOffersLeavesWhatItLeavesBefore) {
  // Counts around the minimums tried, ties among them, more than fifty that
  // qualify for the lowest minimum.
  std::vector<std::string> records;
  for (int i = 0; i < 90; ++i) records.push_back(record("F" + std::to_string(i), (i * 37) % 23));
  const std::vector<std::string> block = {"F1*"};
  for (int32_t minimum : {1, 2, 5, 11, 22, 23}) {
    TopTable before, after;
    for (const std::string& r : records) {
      before.offer(r.data(), 1, false, minimum, block);
      after.offer(r.data(), 1, false, 1, block);
    }
    after.dropBelow(minimum);
    for (int p = 1; p <= kTopPlaces; ++p) {
      const TopSlot &a = before.at(p), &b = after.at(p);
      EXPECT_EQ(
          std::tie(a.fileName, a.uploaderName, a.uploadDate, a.downloadCount, a.lastDownloadDate),
          std::tie(b.fileName, b.uploaderName, b.uploadDate, b.downloadCount, b.lastDownloadDate))
          << "minimum " << minimum << ", place " << p;
    }
  }
}

TEST(TopList, ExpandsTokens) {
  TopTable t;
  std::vector<std::string> none;
  t.offer(record("A.ZIP", 17, "ANN LEE", "12-01-2026", "12-20-2026").data(), 1, false, 1, none);
  t.offer(record("B.ZIP", 12).data(), 1, false, 1, none);
  struct {
    std::string line, unknown, expected;
  } cases[] = {
      {"no macros here", "", "no macros here"},
      {"@FILENAME01@ @DL01@|", "", "A.ZIP            17|"},
      {"@WHOUP01@|@UPDT01@|@DNDT01@", "", "ANN LEE                  |12-01-26|12-20-26"},
      {"@DL02@|@WHOUP02@|@UPDT02@", "", "    12|Unavailable              |Unavail."},
      {"@WHOUP02@|", "NONE", "Unavailable              |"},
      {"@WHOUP02@|", "Somebody", "Somebody                 |"},
      {"@FILENAME03@|@DL03@|@WHOUP03@|@UPDT03@|@DNDT03@|", "",
       std::string(12, ' ') + "|" + std::string(6, ' ') + "|" + std::string(25, ' ') + "|" +
           std::string(8, ' ') + "|" + std::string(8, ' ') + "|"},
      {"@DL00@ @DL51@", "", "00@ 51@"},                   // first of its macro: name goes
      {"@DL01@ @DL51@ @DL", "", "    17     17     17"},  // repeats the previous token
      {"end @FILENAME01", "", "end A.ZIP       "},        // cut by the line end
      {"@DL01", "", "    17"},
  };
  for (const auto& c : cases) EXPECT_EQ(expandTopLine(c.line, t, c.unknown), c.expected) << c.line;
}

// A long record ranks as any other; its name, as stored, fills the column
// whole: cut to 12 it could read as another file's.
TEST(TopList, LongNamesAreShownWhole) {
  TopTable t;
  auto slotsOf = [](const std::string& name, int32_t count) {
    TransferRecord r;
    r.fileName = name;
    r.downloadCount = count;
    r.lastDownloadDate = 100;
    return r.serialize();
  };
  const std::string twin1 = slotsOf("My Long Document Name.pdf", 9);
  const std::string twin2 = slotsOf("My Long Document Name 2.pdf", 8);
  const std::string gif = slotsOf("a picture of the board.gif", 20);
  const std::vector<std::string> block = {"*.GIF"};
  t.offer(twin1.data(), 2, true, 1, block);
  t.offer(twin2.data(), 2, true, 1, block);
  t.offer(gif.data(), 2, true, 1, block);
  t.offer(record("game.zip", 7).data(), 1, true, 1, block);
  EXPECT_EQ(ranking(t), (std::vector<std::string>{"My Long Document Name.pdf",
                                                  "My Long Document Name 2.pdf", "game.zip"}));
  EXPECT_EQ(expandTopLine("@FILENAME01@|@DL01@", t, ""), "My Long Document Name.pdf|     9");
  EXPECT_EQ(expandTopLine("@FILENAME03@|@DL03@", t, ""), "game.zip    |     7");
  // The continuation slot of a long record is no record of its own.
  TopTable alone;
  alone.offer(twin1.data() + 48, 1, true, 1, {});
  EXPECT_EQ(ranking(alone), std::vector<std::string>{});
}

TEST(TopList, ValuesAreNotExpandedAgain) {
  TopTable t;
  std::string tricky = "@WHOUP01@@WHOUP01@@WHOUP0";  // an uploader named like tokens
  t.offer(record("\x1b[2J.ZIP", 5, tricky).data(), 1, false, 1, {});
  EXPECT_EQ(expandTopLine("@WHOUP01@@FILENAME01@", t, ""), tricky + "?[2J.ZIP    ");
  TopTable big;
  big.offer(record("B.ZIP", 1234567).data(), 1, false, 1, {});
  EXPECT_EQ(expandTopLine("@DL01@|", big, ""), "1234567|");  // wider than 6: unpadded
  std::string longLine(300, '-');
  longLine += "@DL01@";
  EXPECT_EQ(expandTopLine(longLine, t, ""), std::string(300, '-') + "     5");
}

// A value is plain text for the macros that come after it on the line: a
// name that holds a macro name, or that ends where the template goes on to
// complete one, is shown as it is.
TEST(TopList, AValueNeverTurnsIntoAMacro) {
  const std::string edge = "ABCDEFGHIJKLMNOPQRSTUVW@D";  // 25 characters, ends "@D"
  TopTable t;
  t.offer(record("@DL.ZIP", 9, "@UPDT01@ @DNDT01@").data(), 1, false, 1, {});
  t.offer(record("@WHOUP.ZIP", 8, edge).data(), 1, false, 1, {});
  const struct {
    std::string line, expected;
  } cases[] = {
      {"@FILENAME01@ @DL01@", "@DL.ZIP           9"},
      {"@FILENAME01@|@DL01@ @DL", "@DL.ZIP     |     9      9"},  // the template's own repeat
      {"@FILENAME02@ @WHOUP01@", "@WHOUP.ZIP   @UPDT01@ @DNDT01@        "},
      {"@WHOUP02@L01@", edge + "L01@"},
      {"@WHOUP01@|@UPDT01@", "@UPDT01@ @DNDT01@        |Unavail."},
  };
  for (const auto& c : cases) EXPECT_EQ(expandTopLine(c.line, t, ""), c.expected) << c.line;
}

// TOPDL is shown by the door as a display file: names that callers chose
// must not act on the screens of those who read the list.
TEST(TopList, AValueNeverStartsACodeOfTheDoorsDisplay) {
  TopTable t;
  t.offer(record("@X4F.ZIP", 9, "@CLS@ NASTY").data(), 1, false, 1, {});
  t.offer(record("@DL.ZIP", 8, "@MORE@ @FILENAME@ X").data(), 1, false, 1, {});
  t.offer(record("A.ZIP", 7, "ABCDEFGHIJKLMNOPQRSTUVWX@").data(), 1, false, 1, {});
  const struct {
    std::string line, expected;
  } cases[] = {
      {"@FILENAME01@ @WHOUP01@", "?X4F.ZIP     ?CLS@ NASTY              "},
      {"@FILENAME02@ @WHOUP02@", "@DL.ZIP      ?MORE@ ?FILENAME@ X      "},
      // A value's "@" that the template's text after it would make a code.
      {"@WHOUP03@X41", "ABCDEFGHIJKLMNOPQRSTUVWX?X41"},
      // The template's own codes stay codes.
      {"@X1F@FILENAME03@ @CLS@", "@X1FA.ZIP        @CLS@"},
  };
  for (const auto& c : cases) EXPECT_EQ(expandTopLine(c.line, t, ""), c.expected) << c.line;
}

}  // namespace
}  // namespace korva::manager
