// The one reading of a transfer line, and the block reading that must give
// the same lines and the same fields.
#include "common/transfer_line.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "common/dates.h"

namespace korva {
namespace {

// Holds its own copies of the texts, because what inBlock collects is compared after its padded
// buffer is gone.
struct Read {
  LineVerdict verdict;
  char direction;
  std::string user, date, name;
  int day, seconds;
};

// A line that is not well formed gives one fixed blank value, so whatever the parser left in the
// TransferLine has no part in the comparison. A user name with a comma is put together again from
// its two trimmed parts: "SMITH, JOHN" becomes "SMITH,JOHN", without the blank.
Read fields(LineVerdict verdict, const TransferLine& l) {
  if (verdict == LineVerdict::kNotWellFormed) return {verdict, 0, "", "", "", 0, 0};
  std::string user(l.user);
  if (l.spansTwoFields) user += "," + std::string(l.userRest);
  return {verdict, l.direction, user, std::string(l.dateText), std::string(l.fileName),
          l.day,   l.seconds};
}

bool operator==(const Read& a, const Read& b) {
  return a.verdict == b.verdict && a.direction == b.direction && a.user == b.user &&
         a.date == b.date && a.name == b.name && a.day == b.day && a.seconds == b.seconds;
}
// googletest finds this by its name and argument type and uses it to show a Read in a failure
// message, instead of dumping its bytes.
void PrintTo(const Read& r, std::ostream* os) {
  *os << int(r.verdict) << " " << r.direction << "|" << r.user << "|" << r.date << "|" << r.name
      << "|" << r.day << "|" << r.seconds;
}

// A well-formed line has seven commas, or eight when the user name holds one; six or nine make it
// malformed. The time is in seconds since midnight: 10:05 is 10 * 3600 + 5 * 60 = 36300, and an
// empty time gives 0. An empty name still reads as a transfer, and 1926 gives the same day as 26,
// both meaning 2026.
TEST(TransferLine, ReadsTheFieldsByTheUpdatesRules) {
  const int dec1 = textToDay("12-01-2026");
  const auto ok = LineVerdict::kTransfer;
  const Read bad{LineVerdict::kNotWellFormed, 0, "", "", "", 0, 0};
  const struct {
    std::string line;
    Read expected;
  } cases[] = {
      {"(D),BOB,12-01-26,10:05,A.ZIP,Z,0,2400", {ok, 'D', "BOB", "12-01-26", "A.ZIP", dec1, 36300}},
      {"(U),SMITH, JOHN,12-01-26,10:05,A.ZIP,Z,0,2400",
       {ok, 'U', "SMITH,JOHN", "12-01-26", "A.ZIP", dec1, 36300}},
      {" (D), BOB,\t12-01-1926, 10:05,\tA.ZIP ,Z,0,1",
       {ok, 'D', "BOB", "12-01-1926", "A.ZIP", dec1, 36300}},
      {"(X),BOB,12-01-26,10:05,A.ZIP,Z,0,1", {ok, 'X', "BOB", "12-01-26", "A.ZIP", dec1, 36300}},
      {"D,BOB,12-01-26,10:05,A.ZIP,Z,0,1", {ok, 0, "BOB", "12-01-26", "A.ZIP", dec1, 36300}},
      {"(D),BOB,12-01-26,10:05,A.ZIP,Z,0", bad},      // 6 commas
      {"(D),A,B,C,12-01-26,10:05,A.ZIP,Z,0,1", bad},  // 9 commas
      {"(D),BOB,13-01-26,10:05,A.ZIP,Z,0,1", bad},    // no such month
      {"(D),BOB,,10:05,A.ZIP,Z,0,1", bad},            // no date
      {"(D),BOB,01-01-69,10:05,A.ZIP,Z,0,1",
       {ok, 'D', "BOB", "01-01-69", "A.ZIP", textToDay("01-01-2069"), 36300}},
      {"(D),BOB,12-31-79,10:05,A.ZIP,Z,0,1", bad},  // past what an int16 counts
      {",,12-01-26,,,,,", {ok, 0, "", "12-01-26", "", dec1, 0}},
      // The whole name as the log writes it; blanks and tabs at its ends go.
      {"(D),BOB,12-01-26,10:05, My Long Document Name.pdf \t,Z,0,1",
       {ok, 'D', "BOB", "12-01-26", "My Long Document Name.pdf", dec1, 36300}},
      {"(D),BOB,12-01-26,10:05,A\tB.ZIP,Z,0,1",
       {LineVerdict::kNoFileName, 'D', "BOB", "12-01-26", "A\tB.ZIP", dec1, 36300}},
      {"(D),BOB,12-01-26,10:05,DEL\x7F.ZIP,Z,0,1",
       {LineVerdict::kNoFileName, 'D', "BOB", "12-01-26", "DEL\x7F.ZIP", dec1, 36300}},
      {"(D),BOB,12-01-26,10:05," + std::string(255, 'n') + ",Z,0,1",
       {ok, 'D', "BOB", "12-01-26", std::string(255, 'n'), dec1, 36300}},
      {"(D),BOB,12-01-26,10:05," + std::string(256, 'n') + ",Z,0,1",
       {LineVerdict::kNoFileName, 'D', "BOB", "12-01-26", std::string(256, 'n'), dec1, 36300}},
      {"(D),BOB,12-01-26,10:05,\x84RGER \xE4.TXT,Z,0,1",  // CP437 bytes are no control
       {ok, 'D', "BOB", "12-01-26", "\x84RGER \xE4.TXT", dec1, 36300}},
  };
  // One parser reads the cases in turn, so a malformed line must not affect how the next one is
  // read.
  TransferLineParser parser;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    TransferLine line;
    const LineVerdict verdict = parser.read(c.line, line);
    EXPECT_EQ(fields(verdict, line), c.expected);
    // parse() is true for a transfer only: a line with kNoFileName has its fields filled in and is
    // refused all the same.
    EXPECT_EQ(parser.parse(c.line, line), verdict == ok);
  }
}

TEST(TransferLine, LinesDatedAfterTheLatestDayAreNoTransfers) {
  // For a moment on 25 December the latest day is the 26th, and that day itself is still accepted;
  // the 27th is the first one refused.
  const auto latest = latestTransferDay({2026, 12, 25, 23, 0, 0});
  EXPECT_EQ(dayToText(latest), "12-26-2026");
  TransferLineParser parser(latest);
  TransferLine line;
  EXPECT_EQ(parser.read("(D),BOB,12-26-26,10:05,A.ZIP,Z,0,1", line), LineVerdict::kTransfer);
  EXPECT_EQ(parser.read("(D),BOB,12-27-26,10:05,A.ZIP,Z,0,1", line), LineVerdict::kDatedAhead);
  // A line refused for its date still has its fields filled in.
  EXPECT_EQ(line.fileName, "A.ZIP");
  EXPECT_FALSE(parser.parse("(D),BOB,01-01-60,10:05,A.ZIP,Z,0,1", line));
  EXPECT_EQ(parser.read("(D),BOB,12-01-26,10:05,A.ZIP,Z,0,1", line), LineVerdict::kTransfer);
}

// The lines of `text` split the plain way and read one by one, with where
// each starts, and where the line after the last one starts.
std::pair<std::vector<std::pair<size_t, Read>>, size_t> oneByOne(const std::string& text) {
  std::vector<std::pair<size_t, Read>> out;
  // The same latest day as in inBlock; with another one the two could differ in their kDatedAhead
  // verdicts.
  TransferLineParser parser(20000);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    // Text without a line end is no line yet, so its start is returned as the place to go on from.
    if (end == std::string::npos) return {out, start};
    TransferLine line;
    LineVerdict v = parser.read(std::string_view(text).substr(start, end - start), line);
    out.emplace_back(start, fields(v, line));
    // A CR takes the byte after it along, whatever that is. In line + "\r" + line the CR stands at
    // 37 and the next line starts at 39, so it has lost its "(".
    start = end + (text[end] == '\r' ? 2 : 1);
  }
  // A CR as the last byte puts start one past the end of the text, so it is held to the size.
  return {out, std::min(start, text.size())};
}

std::pair<std::vector<std::pair<size_t, Read>>, size_t> inBlock(const std::string& text) {
  // The view given to readLines ends with the text, but kLineMaskPadding more bytes stand behind
  // it in the same buffer. Commas there would change a line's field count if they were taken for
  // text.
  std::string padded = text + std::string(kLineMaskPadding, ',');  // padding that would count
  std::vector<std::pair<size_t, Read>> out;
  TransferLineParser parser(20000);
  size_t end = parser.readLines(std::string_view(padded.data(), text.size()),
                                [&](LineVerdict v, const TransferLine& line, std::string_view l) {
                                  // Counted from the start of the padded copy, which begins with
                                  // the text, so the offset compares directly with the one from
                                  // oneByOne.
                                  out.emplace_back(l.data() - padded.data(), fields(v, line));
                                });
  return {out, end};
}

TEST(TransferLine, BlockReadingGivesTheLinesReadOneByOne) {
  const std::string line = "(D),BOB,12-01-26,10:05,A.ZIP,Z,0,2400";
  std::vector<std::string> texts = {
      "",
      line,  // no line end: no line
      line + "\r\n" + line + "\n" + line + "\r\n",
      line + "\r" + line + "\r\n",      // a stray CR: the next byte is skipped
      line + "\r\r\n" + line + "\r\n",  // CR CR LF
      "\n\n\r\n" + line + "\r",         // empty lines; a CR last
      line + std::string(200, 'x') + "\r\n" + line + "\r\n",  // a line over three windows
      std::string(63, 'y') + "\r" + line + "\n",              // a CR on a window's last byte
      std::string(62, ',') + "\r\n" + line + "\r\n",
  };
  // The fixed seed gives the same texts on each run. The alphabet is heavy in commas and line
  // ends, and about one step in eight puts in a whole transfer line, so that well-formed lines
  // turn up among the broken ones.
  std::mt19937 rng(7);
  const std::string alphabet = ",,,\r\n\n(D)U 12-01-26:0ab";
  for (int n = 0; n < 300; ++n) {
    std::string text;
    const int size = rng() % 400;
    for (int i = 0; i < size; ++i) {
      if (rng() % 8 == 0) text += line;
      text += alphabet[rng() % alphabet.size()];
    }
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text));
    const auto expected = oneByOne(text);
    const auto got = inBlock(text);
    ASSERT_EQ(got.second, expected.second);
    // Has to stop the test on a mismatch, since the loop below uses one index for both lists.
    ASSERT_EQ(got.first.size(), expected.first.size());
    for (size_t i = 0; i < got.first.size(); ++i) {
      EXPECT_EQ(got.first[i].first, expected.first[i].first);
      EXPECT_EQ(got.first[i].second, expected.first[i].second);
    }
  }
}

}  // namespace
}  // namespace korva
