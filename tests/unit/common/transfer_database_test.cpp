#include "common/transfer_database.h"

#include <gtest/gtest.h>

namespace korva {
namespace {

// Masking keeps the two's complement bits, so -2 becomes FE FF, low byte first.
std::string le16(int v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}
// Takes 64 bits but writes the low four bytes only.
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
  // Acceptance is not a plain minimum: 210 passes, the much higher 9889 does not, and 9890 passes
  // again.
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
  const TransferRecord r = TransferRecord::parse(bytes.data(), 1, false);
  EXPECT_EQ(r.fileName, "FOO.ZIP");  // the field's padding is the format's
  EXPECT_EQ(r.uploaderName, "JOHN DOE                 ");
  EXPECT_EQ(r.uploadDate, 5200);
  EXPECT_EQ(r.downloadCount, 70000);
  EXPECT_EQ(r.lastDownloadDate, -3);
  EXPECT_EQ(r.serialize(), bytes);
}

TEST(TransferDatabase, RecordTextsAreCutAndPadded) {
  TransferRecord r;
  r.fileName = "LONGFILENAME";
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

// A name that does not fit the 12-byte field is a lead slot and a
// continuation slot for each 46 bytes of it, all marked with the class
// character of its name.
TEST(TransferDatabase, LongNamesAreRunsOfSlots) {
  const struct {
    std::string name;
    size_t slots;
    char mark;
  } cases[] = {
      {"linux-kernel-6.1.tar.gz", 2, 'L'},
      {"my long document name.pdf", 2, 'M'},
      {std::string(46, 'X') + ".", 3, 'X'},  // 47 bytes
      {"1" + std::string(254, 'y'), 7, '@'},
      {"_" + std::string(44, 'u'), 2, '['},  // 45 bytes
      {"TRAILING ", 2, 'T'},                 // a blank at its end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TransferRecord r;
    r.fileName = c.name;
    r.uploaderName = "JOHN DOE";
    r.uploadDate = 5200;
    r.downloadCount = 70000;
    r.lastDownloadDate = 5300;
    const std::string slots = r.serialize();
    ASSERT_EQ(slots.size(), 48 * c.slots);
    std::string lead = std::string(1, c.mark) + '\1' + static_cast<char>(c.name.size()) +
                       std::string(9, '\0') + "JOHN DOE" + std::string(17, ' ') + le16(5200) +
                       le32(70000) + le16(5300) + std::string(3, '\0');
    EXPECT_EQ(slots.substr(0, 48), lead);
    std::string name;
    for (size_t s = 1; s < c.slots; ++s) {
      EXPECT_EQ(slots.substr(48 * s, 2), std::string(1, c.mark) + '\2');
      name += slots.substr(48 * s + 2, 46);
    }
    EXPECT_EQ(name, c.name + std::string(46 * (c.slots - 1) - c.name.size(), '\0'));
    const TransferRecord back = TransferRecord::parse(slots.data(), c.slots, true);
    EXPECT_EQ(back.fileName, c.name);
    EXPECT_EQ(back.downloadCount, 70000);
    EXPECT_EQ(back.serialize(), slots);
    // Read without slot markers, the lead is a stub of the old layout.
    EXPECT_EQ(TransferRecord::parse(slots.data(), 1, false).downloadCount, 70000);
  }
}

TEST(TransferDatabase, ClassOfFirstCharacter) {
  const struct {
    std::string name;
    int cls;
  } cases[] = {
      {"", -1},         {" A.ZIP", -1},   {std::string("\x1F", 1), -1},
      {"!X", 0},        {"1GAME.ZIP", 0}, {"@HOME", 0},
      {"APPLE", 1},     {"ZEBRA", 26},    {"[X", 27},
      {"apple.zip", 1}, {"zebra", 26},    {"`", 27},
      {"{", 27},        {"\x80UML", 27},  {"~", 27},
  };
  for (const auto& c : cases) EXPECT_EQ(classOf(c.name), c.cls) << c.name;
}

}  // namespace
}  // namespace korva
