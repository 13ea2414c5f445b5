/*
 * Collects the lines nextTextLine gives until it returns false. Each call moves pos past one line
 * and its end, and text that has no line end yet is not handed out.
 */
#include "common/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korva {
namespace {

std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines;
  // Carries the place from call to call, so it is set once, outside the loop.
  size_t pos = 0;
  std::string_view line;
  while (nextTextLine(text, pos, line)) lines.emplace_back(line);
  return lines;
}

TEST(TextLines, EndAtCrLfLfOrALoneCr) {
  using V = std::vector<std::string>;
  // Only CR LF in that order is one end, so LF then CR leaves an empty line between "A" and "B".
  const struct {
    const char* name;
    std::string_view text;
    V lines;
  } cases[] = {
      {"DOS", "ONE\r\nTWO\r\n", {"ONE", "TWO"}},
      {"Linux", "ONE\nTWO\n", {"ONE", "TWO"}},
      {"mixed", "ONE\nTWO\r\n\nFOUR\r\n", {"ONE", "TWO", "", "FOUR"}},
      {"lone CR keeps the next byte", "AB\rCD\r\n", {"AB", "CD"}},
      {"CR as the last byte", "A\r", {"A"}},
      {"LF before CR is two ends", "A\n\rB\n", {"A", "", "B"}},
      {"no line end: no line", "LAST", {}},
      {"text after the last end", "ONE\nTWO", {"ONE"}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(linesOf(c.text), c.lines) << c.name;
}

}  // namespace
}  // namespace korva
