#include "common/substring_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "common/file_name_case.h"

namespace korva {
namespace {

// Every occurrence, in order, as std::string_view::find gives them.
std::vector<size_t> allFound(const SubstringSearch& search, std::string_view buffer) {
  std::vector<size_t> found;
  // Goes on one byte past the last hit and not past the whole text, so overlapping hits count:
  // "AAA" in "AAAAA" is found at 0, 1 and 2.
  for (size_t at = search.find(buffer); at != SubstringSearch::npos;
       at = search.find(buffer, at + 1)) {
    found.push_back(at);
  }
  return found;
}

// The reference list; it has to step by one byte just as allFound does, or overlapping texts would
// differ.
std::vector<size_t> expected(std::string_view text, std::string_view buffer) {
  std::vector<size_t> found;
  for (size_t at = buffer.find(text); at != std::string_view::npos;
       at = buffer.find(text, at + 1)) {
    found.push_back(at);
  }
  return found;
}

// The widest scan, the 16-byte one and the plain one take different paths through the buffer, so a
// case passes only if it holds for all three.
constexpr SubstringSearch::Scan kScans[] = {SubstringSearch::Scan::kWidest,
                                            SubstringSearch::Scan::k16, SubstringSearch::Scan::k1};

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
  for (const auto scan : kScans) {
    for (const auto& c : cases) {
      EXPECT_EQ(allFound(SubstringSearch(c.text, scan), c.buffer), expected(c.text, c.buffer))
          << c.text;
    }
    // An empty text is found right at the start position. The two checks after it start too late
    // for a match, once inside the buffer and once beyond its end, and both must give npos.
    EXPECT_EQ(SubstringSearch("", scan).find("ABC", 2), 2u);
    EXPECT_EQ(SubstringSearch("ABC", scan).find("ABC", 1), SubstringSearch::npos);
    EXPECT_EQ(SubstringSearch("ABC", scan).find("ABC", 7), SubstringSearch::npos);
  }
}

TEST(SubstringSearch, EveryPlaceInBuffersOfEverySize) {
  // The wide scans step over many positions at once: a text at each place
  // of buffers around those widths, from each start, is found there.
  for (const std::string text : {"RARE0001.ZIP", "Q.Z", "AB", "SMITH, JOHN LONGER TEXT!"}) {
    for (size_t size = text.size(); size < 150; ++size) {
      // Steps of 7 put the text at varying distances from the blocks of a wide scan without trying
      // every place.
      for (size_t at = 0; at + text.size() <= size; at += 7) {
        // No text here contains a lower-case x, so the filler cannot add a hit and the one
        // position is the only right answer.
        std::string buffer(size, 'x');
        buffer.replace(at, text.size(), text);
        for (const auto scan : kScans) {
          const SubstringSearch search(text, scan);
          ASSERT_EQ(search.find(buffer), at) << text << " " << size << " " << at;
          ASSERT_EQ(search.find(buffer, at), at);
          ASSERT_EQ(search.find(buffer, at + 1), SubstringSearch::npos);
          // The buffer ends before the text does.
          ASSERT_EQ(search.find(std::string_view(buffer).substr(0, at + text.size() - 1)),
                    SubstringSearch::npos);
        }
      }
    }
  }
}

TEST(SubstringSearch, AgreesWithFindOnRandomTexts) {
  // Small alphabets make candidates frequent, so memmem takes over as well.
  std::mt19937 random(7);
  for (const std::string alphabet : {"AB", "AB,\r\n", "0123456789,-", "QZJXabc,ETAOIN"}) {
    // The generator starts from a fixed seed, so a failing round comes back on the next run.
    for (int round = 0; round < 200; ++round) {
      // From 0 to 2999 bytes, so an empty buffer and one shorter than the text can occur as well.
      std::string buffer(random() % 3000, ' ');
      for (char& ch : buffer) ch = alphabet[random() % alphabet.size()];
      // Every fourth round allows up to 25 characters, the others up to 6, which keeps real hits
      // frequent. The 1 keeps the text from being empty.
      std::string text(1 + random() % (round % 4 == 0 ? 25 : 6), ' ');
      for (char& ch : text) ch = alphabet[random() % alphabet.size()];
      for (const auto scan : kScans) {
        ASSERT_EQ(allFound(SubstringSearch(text, scan), buffer), expected(text, buffer))
            << alphabet << " " << text;
      }
    }
  }
}

// A search that ignores case finds what find() finds in the folded buffer.
std::vector<size_t> expectedAnyCase(std::string_view text, std::string_view buffer) {
  return expected(foldedName(text), foldedName(buffer));
}

TEST(SubstringSearch, AnyCase) {
  const struct {
    std::string text, buffer;
  } cases[] = {
      {"game.zip", "(D),JOHN,1,2,GAME.ZIP,Z\r\n(D),ANN,1,2,game.zip,Z\r\n(D),X,1,2,Game.Zip"},
      {"G", "agAG"},
      {"@", "@`@"},  // not letters: "`" is not "@" in another case
      {"[", "[{"},
      {"\xE4x", "\xC4X\xE4X\xE4x"},  // bytes from 128 up only as they are
      {"My Long Document Name.pdf", "MY LONG DOCUMENT NAME.PDF my long document name.pdf"},
  };
  for (const auto scan : kScans) {
    for (const auto& c : cases) {
      EXPECT_EQ(
          allFound(SubstringSearch(c.text, SubstringSearch::Letters::kAnyCase, scan), c.buffer),
          expectedAnyCase(c.text, c.buffer))
          << c.text;
    }
  }
  // The exact search keeps telling the cases apart.
  EXPECT_EQ(SubstringSearch("game.zip").find("GAME.ZIP"), SubstringSearch::npos);
  EXPECT_EQ(SubstringSearch("game.zip", SubstringSearch::Letters::kAnyCase).text(), "GAME.ZIP");
}

TEST(SubstringSearch, AnyCaseAgreesOnRandomTexts) {
  // Letters of both cases and the bytes that differ from them by 0x20 only.
  std::mt19937 random(11);
  for (const std::string alphabet : {"aA", "aAbB@`", "zZ:\x1a,", "QqzZ\xC4\xE4 ,"}) {
    for (int round = 0; round < 200; ++round) {
      std::string buffer(random() % 3000, ' ');
      for (char& ch : buffer) ch = alphabet[random() % alphabet.size()];
      std::string text(1 + random() % (round % 4 == 0 ? 25 : 6), ' ');
      for (char& ch : text) ch = alphabet[random() % alphabet.size()];
      for (const auto scan : kScans) {
        ASSERT_EQ(allFound(SubstringSearch(text, SubstringSearch::Letters::kAnyCase, scan), buffer),
                  expectedAnyCase(text, buffer))
            << alphabet << " " << text;
      }
    }
  }
}

}  // namespace
}  // namespace korva
