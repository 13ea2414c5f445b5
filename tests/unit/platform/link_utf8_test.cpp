/*
 * Checks the translation between CP437 and UTF-8 in both directions. cp437ToUtf8 converts a whole
 * string in one call. Utf8Decoder keeps an unfinished sequence between decode calls and appends to
 * the caller's string.
 */
#include "platform/link_utf8.h"

#include <gtest/gtest.h>

namespace korva::platform {
namespace {

TEST(LinkUtf8, TranslatesTheUpperHalfOnly) {
  const struct {
    std::string cp437;
    std::string utf8;
  } cases[] = {
      {"\x1b[1;33mHi\r\n", "\x1b[1;33mHi\r\n"},
      {"\xC9\xCD\xBB", "\u2554\u2550\u2557"},
      {"\x80\xFF", "\u00C7\u00A0"},
      {"\xB0\xDB\xE1", "\u2591\u2588\u00DF"},
      {std::string("\x00\x07\x7f", 3), std::string("\x00\x07\x7f", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(cp437ToUtf8(c.cp437), c.utf8);
}

TEST(LinkUtf8, EveryByteComesBackWhateverTheSplit) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  const std::string utf8 = cp437ToUtf8(all);
  // Steps of 7 reach the middle of sequences: 128 ASCII bytes and two two-byte letters take 132
  // bytes, so cut 133 splits the e-acute of byte 0x82.
  for (size_t cut = 0; cut <= utf8.size(); cut += 7) {
    Utf8Decoder decoder;
    std::string back;
    decoder.decode(utf8.substr(0, cut), back);
    decoder.decode(utf8.substr(cut), back);
    ASSERT_EQ(back, all) << "cut at " << cut;
  }
}

TEST(LinkUtf8, UnknownAndMalformedInputBecomesQuestionMarks) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"\u20AC", "?"},              // euro sign: not in CP437
      {"\xF0\x9F\x98\x80!", "?!"},  // four-byte emoji
      {"\xC3", ""},                 // incomplete, still waiting
      {"\xC3"
       "A",
       "?A"},             // cut short by ASCII
      {"\x80x", "?x"},    // stray continuation byte
      {"\xC1\x81", "?"},  // overlong "A"
      {"\xFE\xFF", "??"},
  };
  // Each row needs a new decoder: the lone \xC3 leaves one waiting, which would add a question
  // mark to the next row.
  for (const auto& c : cases) {
    Utf8Decoder decoder;
    std::string out;
    decoder.decode(c.in, out);
    EXPECT_EQ(out, c.out);
  }
}

}  // namespace
}  // namespace korva::platform
