// The fold's line loop for processors with AVX2 against the baseline one:
// over the same text both must give the same lines, the same verdicts and
// the same fields the fold reads.
#include "common/transfer_line_avx2.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace korva {
namespace {

// What the fold takes from a line: where it stands and its verdict; for a
// transfer its direction, day, time and name, and an upload's user.
struct Taken {
  size_t at, size;
  LineVerdict verdict;
  char direction = 0;
  int day = 0, seconds = 0;
  std::string name, user;
  bool operator==(const Taken&) const = default;
};

void PrintTo(const Taken& t, std::ostream* os) {
  *os << t.at << "+" << t.size << " verdict " << static_cast<int>(t.verdict) << " '" << t.direction
      << "' " << t.day << " " << t.seconds << " [" << t.name << "] [" << t.user << "]";
}

struct Lines {
  std::vector<Taken> lines;
  size_t next;
};

Taken taken(const char* base, LineVerdict v, const TransferLine& l, std::string_view text) {
  Taken t;
  t.at = static_cast<size_t>(text.data() - base);
  t.size = text.size();
  t.verdict = v;
  if (v != LineVerdict::kTransfer) return t;
  t.direction = l.direction;
  t.day = l.day;
  t.seconds = l.seconds;
  t.name = std::string(l.fileName);
  if (l.direction == 'U')
    t.user = std::string(l.user) + (l.spansTwoFields ? "," + std::string(l.userRest) : "");
  return t;
}

// The padding after the text holds what would count if it were read.
std::string padded(const std::string& text) {
  std::string p = text;
  for (size_t i = 0; i < kLineMaskPadding; ++i) p += ",\n"[i % 2];
  return p;
}

Lines baseline(const std::string& text, int16_t latestDay) {
  const std::string p = padded(text);
  Lines out;
  TransferLineParser parser(latestDay);
  out.next = parser.readLines(std::string_view(p.data(), text.size()),
                              [&](LineVerdict v, const TransferLine& l, std::string_view t) {
                                out.lines.push_back(taken(p.data(), v, l, t));
                              });
  return out;
}

#if KORVA_AVX2_LINES
KORVA_AVX2 Lines withAvx2(const std::string& text, int16_t latestDay) {
  const std::string p = padded(text);
  Lines out;
  TransferLineParser parser(latestDay);
  out.next = parser.readCountedLines(std::string_view(p.data(), text.size()),
                                     [&](LineVerdict v, const TransferLine& l, std::string_view t) {
                                       out.lines.push_back(taken(p.data(), v, l, t));
                                     });
  return out;
}
#endif

TEST(TransferLineAvx2, GivesWhatTheBaselineLoopGives) {
#if KORVA_AVX2_LINES
  if (!hasAvx2Lines()) GTEST_SKIP() << "no AVX2 here";
  const std::vector<std::string> lines = {
      "(D),BOB,12-01-26,10:05,A.ZIP,Z,0,2400",
      "(U),LEE, JOHN,12-01-26,10:05,UP.ZIP,Z,0,2400",  // a user name with a comma
      "(U),LEE,JOHN,12-01-26,10:05,UP.ZIP,Z,0,2400",
      "(U),LEE, \t JOHN ,12-01-26,10:05,UP.ZIP,Z,0,2400",
      "(U), ,12-01-26,10:05,UP.ZIP,Z,0,2400",
      "(U),A, B, C,12-01-26,10:05,UP.ZIP,Z,0,2400",  // nine commas
      "(D),BOB,12-01-26,10:05,A.ZIP,Z,0",            // six
      " \t(D) , BOB , 12-01-26 , 10:05 ,\t A.ZIP \t,Z,0,2400",
      "(D),BOB,12-01-26,10:05,A\tB.ZIP,Z,0,2400",   // a tab inside the name
      "(D),BOB,12-01-26,10:05,A\x7f.ZIP,Z,0,2400",  // DEL
      "(D),BOB,12-01-26,10:05,A\x01.ZIP,Z,0,2400",
      "(D),BOB,12-01-26,10:05,\x1f.ZIP,Z,0,2400",  // control bytes at the name's ends
      "(D),BOB,12-01-26,10:05,A.ZI\x7f,Z,0,2400",
      "(D),BOB,12-01-26,10:05,\xc3\xa4\xe2\x82\xac.ZIP,Z,0,2400",  // UTF-8
      "(D),BOB,12-01-26,10:05,\x8e\x99.ZIP,Z,0,2400",              // CP437
      "(D),BOB,12-01-26,10:05, ,Z,0,2400",                         // a blank name
      "(D),BOB,12-01-26,10:05,,Z,0,2400",
      "(D),BOB,13-45-26,10:05,A.ZIP,Z,0,2400",  // no day
      "(D),BOB,12-01-99,10:05,A.ZIP,Z,0,2400",  // dated ahead
      "(D),BOB,12-01-26,1:5,A.ZIP,Z,0,2400",
      "(D),BOB,12-01-26,10:05:33:44,A.ZIP,Z,0,2400",
      "(D),BOB,12-01-26,,A.ZIP,Z,0,2400",
      "D,BOB,12-01-26,10:05,A.ZIP,Z,0,2400",
      "(,BOB,12-01-26,10:05,A.ZIP,Z,0,2400",
      "(U),NIEMINEN, MIKE,01-01-24,00:00,THIRTEEN.ZIP,Z,0,1200",  // a long name
      "(D),BOB,12-01-26,10:05,ABCDEFGHIJKL,Z,0,2400",
      "(D),BOB,12-01-26,10:05," + std::string(27, 'N') + ",Z,0,24",  // 63 bytes
      "(D),BOB,12-01-26,10:05," + std::string(28, 'N') + ",Z,0,24",  // 64
      "(D),BOB,12-01-26,10:05," + std::string(29, 'N') + ",Z,0,24",  // 65
      "(D),BOB,12-01-26,10:05," + std::string(255, 'N') + ",Z,0,24",
      "(D),BOB,12-01-26,10:05," + std::string(256, 'N') + ",Z,0,24",  // past 255 bytes
      "(U)," + std::string(60, 'U') + ", " + std::string(30, 'V') + ",12-01-26,10:05,A,Z,0,2",
      "",
  };
  const std::vector<std::string> ends = {"\r\n", "\n", "\r", "\r\r\n", "\n\r"};
  std::vector<std::string> texts;
  for (const std::string& line : lines)
    for (const std::string& end : ends) {
      texts.push_back(line + end);
      texts.push_back(line + end + line);                   // the last without its end: no line
      texts.push_back(std::string(40, '\n') + line + end);  // the end near the text's
    }
  std::mt19937 rng(11);
  for (int n = 0; n < 400; ++n) {
    std::string text;
    while (text.size() < rng() % 600) {
      text += lines[rng() % lines.size()];
      text += ends[rng() % ends.size()];
      if (rng() % 4 == 0) text.insert(rng() % text.size(), 1, ",\r\n \t"[rng() % 5]);
    }
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text));
    const Lines expected = baseline(text, 20000), got = withAvx2(text, 20000);
    EXPECT_EQ(got.next, expected.next);
    EXPECT_EQ(got.lines, expected.lines);
  }
#else
  GTEST_SKIP() << "no AVX2 loop on this processor family";
#endif
}

}  // namespace
}  // namespace korva
