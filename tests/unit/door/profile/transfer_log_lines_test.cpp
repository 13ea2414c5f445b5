/*
 * Cuts chunks of log text into lines in three ways and checks that they agree: forward with
 * lineFrom, backward with forEachLineBackward, and by search with forEachLineHolding. The helpers
 * wrap a string in a LogChunk and collect the text of each line found. A line counts only when its
 * CR or LF lies before the chunk's completeEnd. A plain reading in order, written out here, serves
 * as the reference for random input.
 */
#include "door/profile/transfer_log_lines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace korva::door {
namespace {

// completeEnd is one past the last usable byte. Setting it to the size leaves the whole text open
// to the line functions, so tests that need a shorter limit lower it afterwards.
LogChunk wholeChunk(const std::string& bytes) {
  LogChunk chunk;
  chunk.bytes = bytes;
  chunk.completeEnd = bytes.size();
  chunk.first = chunk.last = true;
  return chunk;
}

std::vector<std::string> linesHolding(const std::string& bytes, const std::string& text) {
  const LogChunk chunk = wholeChunk(bytes);
  std::vector<std::string> found;
  forEachLineHolding(chunk, SubstringSearch(text), 0, [&](const LineSpan& line) {
    found.emplace_back(line.text(chunk));
    // True asks for the next line; false would end the search at the first hit.
    return true;
  });
  return found;
}

// Lines come last one first, so callers compare with the expected list reversed.
std::vector<std::string> linesBackward(const LogChunk& chunk) {
  std::vector<std::string> found;
  forEachLineBackward(chunk, [&](const LineSpan& line) {
    found.emplace_back(line.text(chunk));
    return true;
  });
  return found;
}

std::vector<std::string> linesForward(const LogChunk& chunk) {
  std::vector<std::string> found;
  size_t from = 0;
  // The loop ends when no complete line is left. An empty line still gives a value, so blank lines
  // don't stop it.
  while (auto line = lineFrom(chunk, from)) {
    found.emplace_back(line->text(chunk));
    // next already lies past the line end, whether that was one byte or two.
    from = line->next;
  }
  return found;
}

// After a hit the search has to go on behind that line's end, or the second JOHN in the first line
// would give it twice. Case counts.
TEST(LogLines, TwoHitsInOneLineGiveTheLineOnce) {
  const std::string bytes = "DD,JOHN,1,2,JOHN.ZIP\r\nUU,MARY,1,2,X.ZIP\r\nDD,JOHN,3,4,Y\r\n";
  EXPECT_EQ(linesHolding(bytes, "JOHN"),
            (std::vector<std::string>{"DD,JOHN,1,2,JOHN.ZIP", "DD,JOHN,3,4,Y"}));
  EXPECT_TRUE(linesHolding(bytes, "john").empty());
}

TEST(LogLines, LfAloneEndsALineAsCrLfDoes) {
  const std::vector<std::string> lines = {"DD,ANN,1,2,A.ZIP", "", "UU,BOB,3,4,A.ZIP",
                                          "DD,CID,5,6,B.ZIP"};
  struct Case {
    const char* name;
    std::string end;  // between lines; the last line too
  } cases[] = {{"CR LF", "\r\n"}, {"LF", "\n"}};
  for (const auto& c : cases) {
    std::string bytes;
    for (const auto& line : lines) bytes += line + c.end;
    const LogChunk chunk = wholeChunk(bytes);
    EXPECT_EQ(linesForward(chunk), lines) << c.name;
    EXPECT_EQ(linesBackward(chunk), std::vector<std::string>(lines.rbegin(), lines.rend()))
        << c.name;
    EXPECT_EQ(linesHolding(bytes, "A.ZIP"),
              (std::vector<std::string>{"DD,ANN,1,2,A.ZIP", "UU,BOB,3,4,A.ZIP"}))
        << c.name;
  }
  // Both ends in one file.
  EXPECT_EQ(linesHolding("DD,A,1,2,X\nDD,B,1,2,X\r\nDD,C,1,2,X\n", ",X"),
            (std::vector<std::string>{"DD,A,1,2,X", "DD,B,1,2,X", "DD,C,1,2,X"}));
}

TEST(LogLines, OnlyLinesWithTheirEndInTheChunk) {
  std::string bytes = "DD,A,1,2,X\r\nDD,B,1,2,X\r\nDD,C,1,2,X";  // C is being written
  LogChunk chunk = wholeChunk(bytes);
  EXPECT_EQ(linesForward(chunk), (std::vector<std::string>{"DD,A,1,2,X", "DD,B,1,2,X"}));
  EXPECT_EQ(linesBackward(chunk), (std::vector<std::string>{"DD,B,1,2,X", "DD,A,1,2,X"}));
  // Lines after the complete end are read again with the next chunk.
  chunk.completeEnd = 12;
  // The first line is 10 bytes and its CR LF, so 12 is where B's line starts. B is whole in the
  // bytes but lies beyond the limit.
  EXPECT_EQ(linesForward(chunk), std::vector<std::string>{"DD,A,1,2,X"});
  EXPECT_EQ(linesBackward(chunk), std::vector<std::string>{"DD,A,1,2,X"});
  std::vector<std::string> found;
  forEachLineHolding(chunk, SubstringSearch("B"), 0, [&](const LineSpan& line) {
    found.emplace_back(line.text(chunk));
    return true;
  });
  EXPECT_TRUE(found.empty());
  // A chunk whose last byte is a CR: its LF comes with the next chunk.
  bytes = "DD,A,1,2,X\r\nDD,B,1,2,X\r";
  EXPECT_EQ(linesBackward(wholeChunk(bytes)),
            (std::vector<std::string>{"DD,B,1,2,X", "DD,A,1,2,X"}));
}

// The lines of a chunk as a reading from its start finds them, one after
// the other: the rule the database update reads the log by.
std::vector<std::string> linesReadInOrder(const LogChunk& chunk) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = chunk.bytes.find_first_of("\r\n", start);
    // The line end itself must lie before completeEnd. Text without one is a line still unfinished
    // and is left out.
    if (end == std::string_view::npos || end >= chunk.completeEnd) return lines;
    lines.emplace_back(chunk.bytes.substr(start, end - start));
    // A CR as the last byte puts start one past the size. The next find then gives npos, so substr
    // is never called with that position.
    start = end + (chunk.bytes[end] == '\r' ? 2 : 1);
  }
}

TEST(LogLines, StrayLineEndsCutLinesAsAReadingInOrderDoes) {
  // After a CR the next line starts two bytes on, whatever that byte is.
  EXPECT_EQ(linesHolding("DD,A,X\rDD,B,X\r\n", ","), (std::vector<std::string>{"DD,A,X", "D,B,X"}));
  // A fixed seed gives the same texts on every run, so the round number printed on failure is
  // enough to find the case again.
  std::mt19937 random(5);
  // Two of the five characters are line ends, which makes stray, doubled and reversed ones
  // frequent even in texts of at most 39 bytes.
  const std::string alphabet = "AB\r\n,";
  for (int round = 0; round < 3000; ++round) {
    std::string bytes(random() % 40, ' ');
    for (char& ch : bytes) ch = alphabet[random() % alphabet.size()];
    LogChunk chunk = wholeChunk(bytes);
    // Half the rounds cut the chunk at a random place, from 0 up to the full size. The + 1 also
    // keeps the modulo from dividing by zero when bytes is empty.
    chunk.completeEnd = random() % 2 ? bytes.size() : random() % (bytes.size() + 1);
    const std::vector<std::string> lines = linesReadInOrder(chunk);
    ASSERT_EQ(linesForward(chunk), lines) << round;
    ASSERT_EQ(linesBackward(chunk), std::vector<std::string>(lines.rbegin(), lines.rend()))
        << round;
    std::vector<std::string> holding, expected;
    forEachLineHolding(chunk, SubstringSearch("A"), 0, [&](const LineSpan& line) {
      holding.emplace_back(line.text(chunk));
      return true;
    });
    // Filtered from the reference lines, not from the raw bytes: in "B\rA\n" the A is the byte
    // passed over after the CR, so no line holds it and the search must not report one.
    for (const auto& line : lines)
      if (line.find('A') != std::string::npos) expected.push_back(line);
    ASSERT_EQ(holding, expected) << round;
  }
}

TEST(LogLines, SearchStartsWhereItIsTold) {
  const std::string bytes = "DD,A,1,2,X\r\nDD,B,1,2,X\r\n";
  const LogChunk chunk = wholeChunk(bytes);
  std::vector<std::string> found;
  // Byte 12 is the start of B's line. The ",X" at byte 8 lies before it, so A's line is not found.
  forEachLineHolding(chunk, SubstringSearch(",X"), 12, [&](const LineSpan& line) {
    found.emplace_back(line.text(chunk));
    return true;
  });
  EXPECT_EQ(found, std::vector<std::string>{"DD,B,1,2,X"});
}

}  // namespace
}  // namespace korva::door
