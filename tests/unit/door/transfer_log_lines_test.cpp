#include "door/profile/transfer_log_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korva::door {
namespace {

struct Walk {
  std::vector<std::string> lines;  // lines handed out, in order
  std::vector<size_t> chunkSizes;  // bytes of each chunk read
  std::vector<int64_t> readOffsets;
  LogWalkEnd end = LogWalkEnd::kEndOfLog;
};

// Walks `log` as the door does and collects every line holding `text`.
// A read at `failAt` fails.
Walk walk(const std::string& log, const std::string& text, int64_t start = 0, int64_t failAt = -1,
          size_t stopAfterChunks = 0) {
  Walk w;
  std::string buffer;
  auto read = [&](int64_t offset, size_t size, std::string& chunk) {
    w.readOffsets.push_back(offset);
    if (offset == failAt) {
      chunk = log.substr(offset, size / 2);
      return false;
    }
    chunk = log.substr(offset, size);
    return chunk.size() == size;
  };
  auto handle = [&](const LogChunk& chunk) {
    w.chunkSizes.push_back(chunk.bytes.size());
    forEachLineHolding(chunk, SubstringSearch(text), [&](std::string_view line) {
      w.lines.emplace_back(line);
      return true;
    });
    return stopAfterChunks == 0 || w.chunkSizes.size() < stopAfterChunks;
  };
  w.end = walkLogChunks(static_cast<int64_t>(log.size()), start, buffer, read, handle);
  return w;
}

// Numbered log lines "DD,CALLER n,...,FILEn.ZIP,Z,0,999..." of `width` bytes
// each with their CR LF.
std::vector<std::string> numberedLines(size_t count, size_t width) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < count; ++i) {
    std::string line =
        "DD,CALLER " + std::to_string(i) + ",01-02-93,10:11,FILE" + std::to_string(i) + ".ZIP,Z,0,";
    line.append(width - 2 - line.size(), '9');
    lines.push_back(line);
  }
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string log;
  for (const auto& line : lines) log += line + "\r\n";
  return log;
}

TEST(LogFields, SplitLikeTheWordScanner) {
  struct Case {
    std::string line;
    std::vector<std::string> fields;  // 1..8
    bool download;
  } cases[] = {
      {"DD,JOHN DOE,03-04-93,12:30,FILE.ZIP,Z,0,2400",
       {"DD", "JOHN DOE", "03-04-93", "12:30", "FILE.ZIP", "Z", "0", "2400"},
       true},
      {"UU, \t JOHN DOE  ,03-04-93", {"UU", "JOHN DOE  ", "03-04-93", "", "", "", "", ""}, false},
      {"UD,,X", {"UD", "", "X", "", "", "", "", ""}, true},
      {"D", {"D", "", "", "", "", "", "", ""}, false},
      {"", {"", "", "", "", "", "", "", ""}, false},
      // A comma in the name moves every later field one place on.
      {"DD,DOE,JOHN,03-04-93,12:30,FILE.ZIP,Z,0,2400",
       {"DD", "DOE", "JOHN", "03-04-93", "12:30", "FILE.ZIP", "Z", "0"},
       true},
  };
  for (const auto& c : cases) {
    const LogFields f = splitLogFields(c.line);
    for (int n = 1; n <= 8; ++n) EXPECT_EQ(f.field(n), c.fields[n - 1]) << c.line << " field " << n;
    EXPECT_EQ(f.download, c.download) << c.line;
  }
}

TEST(LogFields, SelectionByRequest) {
  const LogFields down = splitLogFields("DD,JOHN DOE,03-04-93,12:30,FILE.ZIP,Z,0,2400");
  const LogFields up = splitLogFields("XU,JOHN DOE,03-04-93,12:30,FILE.ZIP,Z,0,2400");
  const LogFields other = splitLogFields("DD,JANE ROE,03-04-93,12:30,JOHN DOE,Z,0,2400");
  struct Case {
    int kind;
    std::string text;
    const LogFields* line;
    bool selected;
  } cases[] = {
      {kProfileRequest, "FILE.ZIP", &down, true},
      {kProfileRequest, "FILE.ZI", &down, false},
      {kProfileRequest, "JOHN DOE", &down, false},
      {kZippyRequest, "anything", &other, true},
      {kAllTransfersRequest, "JOHN DOE", &down, true},
      {kAllTransfersRequest, "JOHN DOE", &up, true},
      {kAllTransfersRequest, "JOHN DOE", &other, false},
      {kAllTransfersRequest, "JOHN", &down, false},
      {kDownloadsRequest, "JOHN DOE", &down, true},
      {kDownloadsRequest, "JOHN DOE", &up, false},
      {kUploadsRequest, "JOHN DOE", &up, true},
      {kUploadsRequest, "JOHN DOE", &down, false},
      {kUploadsRequest, "JOHN DOE", &other, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(selectsLogLine(c.kind, c.text, *c.line), c.selected)
        << "kind " << c.kind << " text " << c.text << " line " << c.line->field(1);
  }
}

TEST(LogWalk, EveryLineIsSearchedOnceWhereverTheChunksEnd) {
  // Line widths that put the first chunk's end mid-line, on a CR, right
  // after an LF, and a log of one chunk exactly.
  struct Case {
    size_t width, count;
  } cases[] = {{70, 429}, {64, 470}, {48, 256}, {64, 192}, {96, 128}, {4096, 3}, {12288, 2}};
  for (const auto& c : cases) {
    const auto lines = numberedLines(c.count, c.width);
    const std::string log = joined(lines);
    const Walk w = walk(log, ",Z,");
    EXPECT_EQ(w.end, LogWalkEnd::kEndOfLog);
    EXPECT_EQ(w.lines, lines) << "width " << c.width;
    for (size_t i = 0; i + 1 < w.chunkSizes.size(); ++i) EXPECT_EQ(w.chunkSizes[i], kLogChunkSize);
    EXPECT_GT(w.chunkSizes.back(), 0u) << "width " << c.width;
  }
}

TEST(LogWalk, ChunksOfThirtyThousandBytes) {
  const auto lines = numberedLines(500, 60);  // 30000 bytes
  const std::string log = joined(lines);
  ASSERT_EQ(log.size(), 30000u);
  const Walk w = walk(log, ",Z,");
  // 12288 = 204 lines of 60 and 48 bytes of the next, which are read again.
  ASSERT_EQ(w.readOffsets, (std::vector<int64_t>{0, 12240, 24480}));
  EXPECT_EQ(w.chunkSizes, (std::vector<size_t>{12288, 12288, 5520}));
  EXPECT_EQ(w.lines, lines);
}

TEST(LogWalk, ChunkEndingOnCrPassesOverItsLf) {
  auto lines = numberedLines(191, 64);
  lines.push_back(numberedLines(1, 65).front());  // its CR is the chunk's last byte
  for (const auto& line : numberedLines(5, 64)) lines.push_back(line);
  const Walk w = walk(joined(lines), ",Z,");
  EXPECT_EQ(w.readOffsets, (std::vector<int64_t>{0, 12289}));
  EXPECT_EQ(w.lines, lines);
}

TEST(LogWalk, StartsAtTheGivenOffset) {
  const auto lines = numberedLines(10, 50);
  const Walk w = walk(joined(lines), ",Z,", 150);
  EXPECT_EQ(w.lines, std::vector<std::string>(lines.begin() + 3, lines.end()));
}

TEST(LogWalk, LineStillBeingWrittenIsNotSelected) {
  const std::string log = joined(numberedLines(3, 50)) + "DD,CALLER X,01-02-93,10:11,FILEX.ZIP";
  const Walk w = walk(log, "CALLER");
  EXPECT_EQ(w.lines.size(), 3u);
  EXPECT_EQ(walk(log, "FILEX").lines.size(), 0u);
}

TEST(LogWalk, LineLongerThanAChunkEndsTheWalk) {
  const std::string log = "DD,A,B\r\n" + std::string(kLogChunkSize + 10, 'X') + "\r\n";
  const Walk w = walk(log, "X");
  EXPECT_EQ(w.end, LogWalkEnd::kLineTooLong);
}

TEST(LogWalk, FailedReadOfAFullChunkEndsTheWalkButTheLastReadIsNotTested) {
  const auto lines = numberedLines(400, 64);  // 25600 bytes: 2 full chunks, then 1024
  const std::string log = joined(lines);
  EXPECT_EQ(walk(log, ",Z,", 0, 12288).end, LogWalkEnd::kReadFailed);
  const Walk w = walk(log, ",Z,", 0, 24576);
  EXPECT_EQ(w.end, LogWalkEnd::kEndOfLog);
  EXPECT_EQ(w.lines.size(), 392u);  // 2 x 192, and the 8 lines of the half that came
}

TEST(LogWalk, StopReadsNoFurtherChunk) {
  const std::string log = joined(numberedLines(1000, 64));
  const Walk w = walk(log, ",Z,", 0, -1, 2);
  EXPECT_EQ(w.end, LogWalkEnd::kStopped);
  EXPECT_EQ(w.readOffsets.size(), 2u);
}

TEST(LogWalk, EmptyLogGivesOneEmptyChunk) {
  const Walk w = walk("", "X");
  EXPECT_EQ(w.chunkSizes, std::vector<size_t>{0});
  EXPECT_TRUE(w.lines.empty());
}

TEST(LogWalk, BareCrInTheRereadPieceCountsItsLineOnce) {
  // The first chunk ends with a piece after its last LF that holds a CR
  // without LF; that piece is read again with the next chunk.
  std::string log = joined(numberedLines(12288 / 64 - 1, 64));
  log += std::string(20, 'A') + "HIT\r" + std::string(64 - 24, 'B') + "\r\n";
  log += joined(numberedLines(3, 64));
  ASSERT_GT(log.size(), kLogChunkSize);
  EXPECT_EQ(walk(log, "HIT").lines.size(), 1u);
}

TEST(LogLines, TwoHitsInOneLineGiveTheLineOnce) {
  LogChunk chunk;
  const std::string bytes = "DD,JOHN,1,2,JOHN.ZIP\r\nUU,MARY,1,2,X.ZIP\r\nDD,JOHN,3,4,Y\r\n";
  chunk.bytes = bytes;
  chunk.completeEnd = bytes.size();
  std::vector<std::string> found;
  forEachLineHolding(chunk, SubstringSearch("JOHN"), [&](std::string_view line) {
    found.emplace_back(line);
    return true;
  });
  EXPECT_EQ(found, (std::vector<std::string>{"DD,JOHN,1,2,JOHN.ZIP", "DD,JOHN,3,4,Y"}));
  found.clear();
  forEachLineHolding(chunk, SubstringSearch("john"), [&](std::string_view line) {
    found.emplace_back(line);
    return true;
  });
  EXPECT_TRUE(found.empty());
}

TEST(LogLines, FirstAndLastLineDates) {
  EXPECT_EQ(firstLineDateAndTime("DD,JOHN,03-04-93,12:30,F.ZIP,Z,0,1\r\nUU,X,05-06-94,1,2\r\n"),
            std::make_pair(std::string("03-04-93"), std::string("12:30")));
  // Only the first 68 bytes are looked at.
  EXPECT_EQ(firstLineDateAndTime(std::string(60, 'N') + ",,03-04-93,12:30\r\n").first, "03-04-");
  // A short first line does not run into the second.
  EXPECT_EQ(firstLineDateAndTime("DD,JOHN,03-04-93\r\nUU,X,05-06-94,1,2\r\n"),
            std::make_pair(std::string("03-04-93"), std::string("")));

  struct Case {
    std::string chunk;
    std::optional<std::string> date;
  } cases[] = {
      {"DD,A,01-01-93,1\r\nUU,B,02-02-94,2\r\n", "02-02-94"},
      {"DD,A,01-01-93,1\r\nUU,B,02-02-94,2\r", "02-02-94"},  // its LF is past the chunk
      {"UU,B,02-02-94,2\r\n", "02-02-94"},
      {"DD,A,01-01-93,1\r\nUU,B,02-02-94", "02-02-94"},
      {"A\r\n", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(lastLineDate(c.chunk), c.date) << c.chunk;
}

}  // namespace
}  // namespace korva::door
