#include "door/profile/transfer_log_chunks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/profile/transfer_log_lines.h"

namespace korva::door {
namespace {

struct Walk {
  std::vector<std::string> lines;     // lines handed out, in order
  std::vector<int64_t> chunkOffsets;  // where each chunk starts
  std::vector<size_t> chunkSizes;     // bytes of each chunk
  std::vector<int64_t> readOffsets;   // where each read of the file starts
  std::vector<size_t> readSizes;
  LogWalkEnd end = LogWalkEnd::kEndOfLog;
};

// Walks `log` as the door does and collects every line holding `text`. The
// file gives only its first `readable` bytes: a read past them comes short.
Walk walk(const std::string& log, const std::string& text, int64_t start = 0, int64_t readable = -1,
          size_t stopAfterChunks = 0) {
  Walk w;
  std::string block;
  const std::string file = readable < 0 ? log : log.substr(0, static_cast<size_t>(readable));
  auto read = [&](int64_t offset, std::string& bytes) {
    w.readOffsets.push_back(offset);
    w.readSizes.push_back(bytes.size());
    const size_t wanted = bytes.size();
    bytes = static_cast<size_t>(offset) < file.size() ? file.substr(offset, wanted) : "";
    return bytes.size() == wanted;
  };
  auto handle = [&](const LogChunk& chunk) {
    w.chunkOffsets.push_back(chunk.offset);
    w.chunkSizes.push_back(chunk.bytes.size());
    EXPECT_EQ(chunk.bytes, std::string_view(log).substr(chunk.offset, chunk.bytes.size()));
    forEachLineHolding(chunk, SubstringSearch(text), 0, [&](const LineSpan& line) {
      w.lines.emplace_back(line.text(chunk));
      return true;
    });
    return stopAfterChunks == 0 || w.chunkSizes.size() < stopAfterChunks;
  };
  w.end = walkLogChunks(static_cast<int64_t>(log.size()), start, block, read, handle);
  EXPECT_LE(block.capacity(), 2 * kLogBlockSize);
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
    EXPECT_EQ(w.readOffsets.size(), 1u) << "width " << c.width;
  }
}

TEST(LogWalk, ChunksOfThirtyThousandBytes) {
  const auto lines = numberedLines(500, 60);  // 30000 bytes
  const std::string log = joined(lines);
  ASSERT_EQ(log.size(), 30000u);
  const Walk w = walk(log, ",Z,");
  // 12288 = 204 lines of 60 and 48 bytes of the next, which are read again.
  EXPECT_EQ(w.chunkOffsets, (std::vector<int64_t>{0, 12240, 24480}));
  EXPECT_EQ(w.chunkSizes, (std::vector<size_t>{12288, 12288, 5520}));
  EXPECT_EQ(w.lines, lines);
  EXPECT_EQ(w.readOffsets, std::vector<int64_t>{0});
}

TEST(LogWalk, ChunksAreCutFromBlocksOfAMegabyte) {
  // 2.6 MB of lines of 70 bytes: chunk ends fall anywhere in the blocks.
  const auto lines = numberedLines(39000, 70);
  const std::string log = joined(lines);
  const Walk w = walk(log, ",Z,");
  EXPECT_EQ(w.lines, lines);
  // Each chunk starts where the one before it ended its last line.
  for (size_t i = 1; i < w.chunkOffsets.size(); ++i) {
    EXPECT_EQ(w.chunkOffsets[i] % 70, 0) << i;
    EXPECT_GT(w.chunkOffsets[i], w.chunkOffsets[i - 1] + 12288 - 70) << i;
  }
  // Three reads, each starting at the chunk that ran past the block before.
  ASSERT_EQ(w.readOffsets.size(), 3u);
  EXPECT_EQ(w.readSizes,
            (std::vector<size_t>{kLogBlockSize, kLogBlockSize, log.size() - w.readOffsets[2]}));
  for (size_t i = 1; i < w.readOffsets.size(); ++i) {
    EXPECT_GT(w.readOffsets[i] + 12288, w.readOffsets[i - 1] + int64_t{kLogBlockSize});
  }
}

TEST(LogWalk, ChunkEndingOnCrPassesOverItsLf) {
  auto lines = numberedLines(191, 64);
  lines.push_back(numberedLines(1, 65).front());  // its CR is the chunk's last byte
  for (const auto& line : numberedLines(5, 64)) lines.push_back(line);
  const Walk w = walk(joined(lines), ",Z,");
  EXPECT_EQ(w.chunkOffsets, (std::vector<int64_t>{0, 12289}));
  EXPECT_EQ(w.lines, lines);
}

TEST(LogWalk, StartsAtTheGivenOffset) {
  const auto lines = numberedLines(10, 50);
  const Walk w = walk(joined(lines), ",Z,", 150);
  EXPECT_EQ(w.lines, std::vector<std::string>(lines.begin() + 3, lines.end()));
  EXPECT_EQ(w.readOffsets, std::vector<int64_t>{150});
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
  Walk w = walk(log, ",Z,", 0, 20000);
  EXPECT_EQ(w.end, LogWalkEnd::kReadFailed);
  EXPECT_EQ(w.lines.size(), 192u);  // the first chunk's lines were searched
  w = walk(log, ",Z,", 0, 24576 + 512);
  EXPECT_EQ(w.end, LogWalkEnd::kEndOfLog);
  EXPECT_EQ(w.lines.size(), 392u);  // 2 x 192, and the 8 lines of the half that came

  // A block that comes short fails at the chunk that runs past it, as a
  // chunk read on its own would.
  const std::string big = joined(numberedLines(24000, 64));  // 1.5 MB
  w = walk(big, ",Z,", 0, 1200000);
  EXPECT_EQ(w.end, LogWalkEnd::kReadFailed);
  EXPECT_EQ(w.lines.size(), w.chunkSizes.size() * 192);
  EXPECT_GT(w.chunkOffsets.back() + 12288, 1200000 - 12288);
}

TEST(LogWalk, StopReadsNoFurtherBlock) {
  const std::string log = joined(numberedLines(20000, 64));  // 1.28 MB
  Walk w = walk(log, ",Z,", 0, -1, 2);
  EXPECT_EQ(w.end, LogWalkEnd::kStopped);
  EXPECT_EQ(w.chunkSizes.size(), 2u);
  EXPECT_EQ(w.readOffsets.size(), 1u);
  w = walk(log, ",Z,", 0, -1, 100);  // past the first block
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

}  // namespace
}  // namespace korva::door
