/*
 * Checks that names alike but for the case of ASCII letters compare equal and hash alike, and that
 * folding eight bytes at once agrees with folding them singly.
 */
#include "common/file_name_case.h"

#include <gtest/gtest.h>

namespace korva {
namespace {

TEST(FileNameCase, NamesAlikeButForAsciiCaseAreOneName) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"game.zip", "GAME.ZIP", true},
      {"My Long Document Name.pdf", "MY LONG DOCUMENT NAME.PDF", true},
      {"GAME.ZIP", "GAME.ZIP ", false},         // a blank is a byte of the name
      {"\x84RGER.TXT", "\x8ERGER.TXT", false},  // CP437 letters compare as they are
      {"a[b", "A{B", false},                    // '[' and '{' are no letters
      {"@`", "@`", true},
      {"", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(sameFileName(c.a, c.b), c.same);
    // Unequal names must differ in hash here, which holds for these pairs; a hash cannot promise
    // it for all names.
    EXPECT_EQ(foldedNameHash(c.a) == foldedNameHash(c.b), c.same);
  }
  EXPECT_EQ(foldedName("linux-Kernel-6.1.tar.gz"), "LINUX-KERNEL-6.1.TAR.GZ");
}

TEST(FileNameCase, EightBytesFoldAsEachByteDoes) {
  // Each byte value visits each of the eight positions, beside neighbours such as 0xFF and '{', so
  // a carry from one byte into another would show.
  for (int value = 0; value < 256; ++value) {
    for (int at = 0; at < 8; ++at) {
      unsigned char bytes[8] = {'a', 'Z', 0x80, 0xFF, '`', '{', 'm', '0'};
      bytes[at] = static_cast<unsigned char>(value);
      uint64_t w;
      std::memcpy(&w, bytes, 8);
      const uint64_t folded = foldNameWord(w);
      unsigned char out[8];
      std::memcpy(out, &folded, 8);
      for (int i = 0; i < 8; ++i)
        ASSERT_EQ(static_cast<char>(out[i]), foldNameByte(static_cast<char>(bytes[i])))
            << "byte " << value << " at " << at;
    }
  }
}

}  // namespace
}  // namespace korva
