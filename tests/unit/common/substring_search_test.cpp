#include "common/substring_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace korva {
namespace {

// Every occurrence, in order, as std::string_view::find gives them.
std::vector<size_t> allFound(const SubstringSearch& search, std::string_view buffer) {
  std::vector<size_t> found;
  for (size_t at = search.find(buffer); at != SubstringSearch::npos;
       at = search.find(buffer, at + 1)) {
    found.push_back(at);
  }
  return found;
}

std::vector<size_t> expected(std::string_view text, std::string_view buffer) {
  std::vector<size_t> found;
  for (size_t at = buffer.find(text); at != std::string_view::npos;
       at = buffer.find(text, at + 1)) {
    found.push_back(at);
  }
  return found;
}

TEST(SubstringSearch, Cases) {
  struct Case {
    std::string text, buffer;
  } cases[] = {
      {"JOHN", "DD,JOHN DOE,1,2,JOHN.ZIP\r\n"},
      {"JOHN", "JOH"},
      {"A", "BAAB"},
      {"ZIP", "ZIP"},
      {"x.ZIP", "A.ZIP b.ZIP x.ZIPx.ZIP"},
      {"AAA", "AAAAA"},
      {"\xC4\x07", "ab\xC4\x07\xC4\x07"},
      {"john", "JOHN john"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(allFound(SubstringSearch(c.text), c.buffer), expected(c.text, c.buffer)) << c.text;
  }
  EXPECT_EQ(SubstringSearch("").find("ABC", 2), 2u);
  EXPECT_EQ(SubstringSearch("ABC").find("ABC", 1), SubstringSearch::npos);
  EXPECT_EQ(SubstringSearch("ABC").find("ABC", 7), SubstringSearch::npos);
}

TEST(SubstringSearch, AgreesWithFindOnRandomTexts) {
  // Small alphabets make candidates frequent, so memmem takes over as well.
  std::mt19937 random(7);
  for (const std::string alphabet : {"AB", "AB,\r\n", "0123456789,-", "QZJXabc,ETAOIN"}) {
    for (int round = 0; round < 200; ++round) {
      std::string buffer(random() % 3000, ' ');
      for (char& ch : buffer) ch = alphabet[random() % alphabet.size()];
      std::string text(1 + random() % 6, ' ');
      for (char& ch : text) ch = alphabet[random() % alphabet.size()];
      ASSERT_EQ(allFound(SubstringSearch(text), buffer), expected(text, buffer))
          << alphabet << " " << text;
    }
  }
}

}  // namespace
}  // namespace korva
