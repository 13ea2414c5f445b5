/*
 * Checks how terminal bytes become key numbers. Bytes go in through feed() with a time stamp, and
 * next() hands out keys for the time it is given, so the tests set the clock themselves and never
 * sleep. Plain bytes come out as positive numbers, extended and Alt keys as negative ones, and 0
 * means that no key is ready. An escape byte is held back until later bytes or the timeout decide
 * what it was.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace korva::platform {
namespace {

// Feeds `bytes` all at time 0, then reads keys at `readAt`.
std::vector<int> decode(const std::string& bytes, int64_t readAt = 0) {
  KeyDecoder decoder;
  for (unsigned char c : bytes) decoder.feed(c, 0);
  // Stopping at 0 loses nothing, since a NUL byte is reported as -3.
  std::vector<int> keys;
  while (int key = decoder.next(readAt)) keys.push_back(key);
  return keys;
}

TEST(KeyDecoder, Sequences) {
  struct Case {
    std::string bytes;
    std::vector<int> keys;
  };
  // Different terminals' sequences for one key give one number: ESC O P, ESC [11~ and ESC [[A are
  // all -59. Modifiers are dropped, so ESC [1;5A equals ESC [A, and Alt ignores case.
  const Case cases[] = {
      {"a\r", {'a', 13}},
      {"\x7f", {8}},
      {"\x03", {3}},
      {std::string(1, '\0'), {-3}},
      {"\x1bOP", {-59}},
      {"\x1bOR", {-61}},
      {"\x1b[11~", {-59}},
      {"\x1b[15~", {-63}},
      {"\x1b[20~", {-67}},
      {"\x1b[21~", {-68}},
      {"\x1b[[A", {-59}},
      {"\x1b[[E", {-63}},
      {"\x1b[A", {-72}},
      {"\x1b[B", {-80}},
      {"\x1b[C", {-77}},
      {"\x1b[D", {-75}},
      {"\x1bOA", {-72}},
      {"\x1b[H", {-71}},
      {"\x1b[F", {-79}},
      {"\x1b[1~", {-71}},
      {"\x1b[4~", {-79}},
      {"\x1b[2~", {-82}},
      {"\x1b[3~", {-83}},
      {"\x1b[5~", {-73}},
      {"\x1b[6~", {-81}},
      {"\x1b[1;5A", {-72}},
      {"\x1b[3;2~", {-83}},
      {"\x1bh", {-35}},
      {"\x1bH", {-35}},
      {"\x1bx", {-45}},
      {"\x1bq", {-16}},
      {"\x1bm", {-50}},
      {"\x1b"
       "1",
       {-120}},
      {"\x1b[200~x", {'x'}},  // a sequence nobody knows is swallowed
      {"\x1b\r", {27, 13}},
      {"\x1b\x1b[A", {27, -72}},
      {"x\x1b[Ay", {'x', -72, 'y'}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << testing::PrintToString(c.bytes);
}

TEST(KeyDecoder, LoneEscapeWaitsForItsTimeout) {
  KeyDecoder decoder;
  decoder.feed(27, 1000);
  // One millisecond short of the timeout the escape is still undecided.
  EXPECT_EQ(decoder.next(1000 + KeyDecoder::kEscTimeoutMs - 1), 0);
  EXPECT_TRUE(decoder.pending());
  EXPECT_EQ(decoder.next(1000 + KeyDecoder::kEscTimeoutMs), 27);
  EXPECT_FALSE(decoder.pending());

  // A sequence cut short comes out as its bytes; ESC [ alone is ESC and "[".
  EXPECT_EQ(decode("\x1b[", 500), (std::vector<int>{27, '['}));
  EXPECT_EQ(decode("\x1bO", 500), (std::vector<int>{-24}));  // Alt-O
  EXPECT_EQ(decode("\x1b[1;", 500), (std::vector<int>{27, '[', '1', ';'}));
}

TEST(KeyDecoder, ByteLongAfterEscapeIsNotAlt) {
  KeyDecoder decoder;
  decoder.feed(27, 0);
  decoder.feed('h', 400);
  // The gap between the two feed times decides, not the time of the call: both bytes are already
  // in when next() is first asked. Fed at the same time they would give -35.
  EXPECT_EQ(decoder.next(400), 27);
  EXPECT_EQ(decoder.next(400), 'h');
}

TEST(KeyDecoder, RandomBytesGiveBoundedKeysAndPlainBytesPassThrough) {
  // A fixed seed, so a failure can be repeated.
  uint32_t seed = 12345;
  auto random = [&] { return (seed = seed * 1103515245 + 12345) >> 16; };
  for (int round = 0; round < 200; ++round) {
    KeyDecoder decoder;
    std::vector<int> plain;
    bool escaped = false;
    for (int i = 0; i < 64; ++i) {
      // Mostly bytes that make up escape sequences, to reach their corners.
      const uint8_t byte =
          static_cast<uint8_t>(random() % 4 == 0 ? "\x1b[O~;1AZ"[random() % 8] : random() % 256);
      // Stays set for the rest of the round, because bytes after an escape may melt into one key.
      escaped = escaped || byte == 27;
      if (!escaped) plain.push_back(byte == 127 ? 8 : byte == 0 ? -3 : byte);
      decoder.feed(byte, i);
    }
    std::vector<int> keys;
    while (int key = decoder.next(10'000)) keys.push_back(key);
    EXPECT_FALSE(decoder.pending());
    // A byte may vanish into a sequence but never yields more than one key.
    EXPECT_LE(keys.size(), 64u);
    for (int key : keys) EXPECT_TRUE(key >= -132 && key <= 255) << key;
    ASSERT_GE(keys.size(), plain.size());
    EXPECT_EQ(std::vector<int>(keys.begin(), keys.begin() + plain.size()), plain);
  }
}

TEST(KeyDecoder, ResetDropsEverything) {
  KeyDecoder decoder;
  decoder.feed('a', 0);
  decoder.feed(27, 0);
  decoder.reset();
  // Both the finished 'a' and the waiting escape are gone; at 1000 the escape would have timed out
  // into a key.
  EXPECT_EQ(decoder.next(1000), 0);
}

}  // namespace
}  // namespace korva::platform
