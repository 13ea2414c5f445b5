#include "common/transfer_database.h"

#include <gtest/gtest.h>

namespace korva {
namespace {

std::string le16(int v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}
std::string le32(int64_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

TEST(TransferDatabase, NewHeaderIs210AndZeros) {
  const std::string bytes = DatabaseHeader{}.serialize();
  EXPECT_EQ(bytes, le16(210) + std::string(142, '\0'));
}

TEST(TransferDatabase, HeaderFieldsSitAtTheirOffsets) {
  std::string bytes = le16(200);
  for (int k = 0; k < 28; ++k) bytes += le32(k == 27 ? 70000 : 3 * k);
  bytes += "SPAR";
  bytes += le16(5115) + le16(-2) + le32(123456789) + le32(86399);
  bytes += "reserved-b" + le32(0);
  ASSERT_EQ(bytes.size(), 144u);

  const DatabaseHeader h = DatabaseHeader::parse(bytes);
  EXPECT_EQ(h.formatVersion, 200);
  EXPECT_EQ(h.classEnd[1], 3);
  EXPECT_EQ(h.classEnd[27], 70000);
  EXPECT_EQ(h.firstTransferDate, 5115);
  EXPECT_EQ(h.lastTransferDate, -2);
  EXPECT_EQ(h.logOffset, 123456789);
  EXPECT_EQ(h.lastTransferTime, 86399);
  // Unused bytes come back exactly as they were read.
  EXPECT_EQ(h.serialize(), bytes);
}

// The log position: its low 32 bits where the format has always kept it,
// the high 32 at 140, which older versions leave zero.
TEST(TransferDatabase, LogOffsetTakesSixtyFourBits) {
  const struct {
    int64_t low, high;
    int64_t offset;
  } cases[] = {
      {123456789, 0, 123456789},
      {0x7FFFFFFF, 0, 0x7FFFFFFF},
      // Negative as an int32: an older version past 2 GiB meant this.
      {0xFFFFFFFE, 0, 0xFFFFFFFE},
      {0x80000000, 0, 0x80000000},
      {16, 1, (int64_t{1} << 32) + 16},
      {0x80000000, 1, (int64_t{1} << 32) + 0x80000000},
      {0, 0x12345, int64_t{0x12345} << 32},
      {0xFFFFFFFF, -1, -1},  // damage: no place to resume
  };
  for (const auto& c : cases) {
    std::string bytes = DatabaseHeader{}.serialize();
    bytes.replace(122, 4, le32(c.low));
    bytes.replace(140, 4, le32(c.high));
    const DatabaseHeader h = DatabaseHeader::parse(bytes);
    EXPECT_EQ(h.logOffset, c.offset) << c.low << " " << c.high;
    EXPECT_EQ(h.serialize(), bytes) << c.offset;
    // The fingerprint beside it stays as it was.
    DatabaseHeader stamped = h;
    stamped.reservedBytes = "KF12345678";
    EXPECT_EQ(DatabaseHeader::parse(stamped.serialize()).logOffset, c.offset);
    EXPECT_EQ(stamped.serialize().substr(130, 10), "KF12345678");
  }
}

TEST(TransferDatabase, HeaderVersionAcceptance) {
  const struct {
    int version;
    bool accepted;
  } cases[] = {{199, false}, {9889, false}, {200, true}, {210, true}, {-1, false}, {9890, true}};
  for (const auto& c : cases) {
    DatabaseHeader h;
    h.formatVersion = static_cast<int16_t>(c.version);
    EXPECT_EQ(DatabaseHeader::parse(h.serialize()).valid(), c.accepted) << c.version;
  }
}

TEST(TransferDatabase, RecordFieldsSitAtTheirOffsets) {
  const std::string bytes = std::string("FOO.ZIP     ") + "JOHN DOE                 " + le16(5200) +
                            le32(70000) + le16(-3) + std::string("\0\1\2", 3);
  ASSERT_EQ(bytes.size(), 48u);
  const TransferRecord r = TransferRecord::parse(bytes.data());
  EXPECT_EQ(r.fileName, "FOO.ZIP     ");
  EXPECT_EQ(r.uploaderName, "JOHN DOE                 ");
  EXPECT_EQ(r.uploadDate, 5200);
  EXPECT_EQ(r.downloadCount, 70000);
  EXPECT_EQ(r.lastDownloadDate, -3);
  EXPECT_EQ(r.serialize(), bytes);
}

TEST(TransferDatabase, RecordTextsAreCutAndPadded) {
  TransferRecord r;
  r.fileName = "LONGFILENAME.ZIP";
  r.uploaderName = "A NAME THAT IS FAR TOO LONG FOR IT";
  const std::string bytes = r.serialize();
  EXPECT_EQ(bytes.substr(0, 12), "LONGFILENAME");
  EXPECT_EQ(bytes.substr(12, 25), "A NAME THAT IS FAR TOO LO");

  TransferRecord downloadsOnly;
  downloadsOnly.fileName = "A.ZIP";
  const std::string plain = downloadsOnly.serialize();
  EXPECT_EQ(plain.substr(0, 12), "A.ZIP       ");
  EXPECT_EQ(plain.substr(12, 25), std::string(25, '\0'));  // no upload: zero bytes
  EXPECT_EQ(plain.size(), 48u);
}

TEST(TransferDatabase, ClassOfFirstCharacter) {
  const struct {
    std::string name;
    int cls;
  } cases[] = {
      {"", -1},          {" A.ZIP", -1},   {std::string("\x1F", 1), -1},
      {"!X", 0},         {"1GAME.ZIP", 0}, {"@HOME", 0},
      {"APPLE", 1},      {"ZEBRA", 26},    {"[X", 27},
      {"apple.zip", 27}, {"\x80UML", 27},  {"~", 27},
  };
  for (const auto& c : cases) EXPECT_EQ(classOf(c.name), c.cls) << c.name;
}

}  // namespace
}  // namespace korva
