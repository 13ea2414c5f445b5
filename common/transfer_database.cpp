#include "common/transfer_database.h"

#include "common/little_endian.h"

namespace korva {
namespace {

constexpr int kNameWidth = 12;
constexpr int kUploaderWidth = 25;
constexpr int kLogOffsetLow = 122;
constexpr int kReservedAt = 130;
constexpr size_t kReservedSize = 10;
constexpr int kLogOffsetHigh = 140;

// Cut or blank-pad to exactly `width` bytes.
std::string fixedWidth(const std::string& text, size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

}  // namespace

DatabaseHeader DatabaseHeader::parse(const std::string& bytes144) {
  std::string b = bytes144.substr(0, kHeaderSize);
  b.resize(kHeaderSize, '\0');
  DatabaseHeader h;
  h.formatVersion = readInt16(b.data());
  for (int k = 0; k < kClassCount; ++k) h.classEnd[k] = readInt32(b.data() + 2 + 4 * k);
  h.spareBytes = b.substr(114, 4);
  h.firstTransferDate = readInt16(b.data() + 118);
  h.lastTransferDate = readInt16(b.data() + 120);
  h.logOffset = static_cast<int64_t>(readInt32(b.data() + kLogOffsetHigh)) * (int64_t{1} << 32) +
                static_cast<uint32_t>(readInt32(b.data() + kLogOffsetLow));
  h.lastTransferTime = readInt32(b.data() + 126);
  h.reservedBytes = b.substr(kReservedAt, kReservedSize);
  return h;
}

std::string DatabaseHeader::serialize() const {
  std::string b(kHeaderSize, '\0');
  writeInt16(b.data(), formatVersion);
  for (int k = 0; k < kClassCount; ++k) writeInt32(b.data() + 2 + 4 * k, classEnd[k]);
  b.replace(114, 4, spareBytes.substr(0, 4));
  writeInt16(b.data() + 118, firstTransferDate);
  writeInt16(b.data() + 120, lastTransferDate);
  // Two's complement: the low half as the bits it holds, the high half
  // with the sign.
  writeInt32(b.data() + kLogOffsetLow, static_cast<int32_t>(static_cast<uint32_t>(logOffset)));
  writeInt32(b.data() + kLogOffsetHigh, static_cast<int32_t>(logOffset >> 32));
  writeInt32(b.data() + 126, lastTransferTime);
  std::string reserved = reservedBytes.substr(0, kReservedSize);
  reserved.resize(kReservedSize, '\0');
  b.replace(kReservedAt, kReservedSize, reserved);
  b.resize(kHeaderSize, '\0');
  return b;
}

TransferRecord TransferRecord::parse(const char* bytes48) {
  TransferRecord r;
  r.fileName.assign(bytes48, kNameWidth);
  r.uploaderName.assign(bytes48 + 12, kUploaderWidth);
  r.uploadDate = readInt16(bytes48 + 37);
  r.downloadCount = readInt32(bytes48 + 39);
  r.lastDownloadDate = readInt16(bytes48 + 43);
  r.spareBytes.assign(bytes48 + 45, 3);
  return r;
}

std::string TransferRecord::serialize() const {
  std::string b(kRecordSize, '\0');
  b.replace(0, kNameWidth, fixedWidth(fileName, kNameWidth));
  // No upload seen: the uploader stays zero bytes, not blanks.
  if (!uploaderName.empty())
    b.replace(12, kUploaderWidth, fixedWidth(uploaderName, kUploaderWidth));
  writeInt16(b.data() + 37, uploadDate);
  writeInt32(b.data() + 39, downloadCount);
  writeInt16(b.data() + 43, lastDownloadDate);
  std::string spare = spareBytes.substr(0, 3);
  spare.resize(3, '\0');
  b.replace(45, 3, spare);
  return b;
}

int classOf(std::string_view fileName) {
  if (fileName.empty()) return -1;
  const int c = static_cast<unsigned char>(fileName[0]);
  if (c <= 32) return -1;
  if (c <= 64) return 0;
  if (c <= 90) return c - 64;
  return 27;
}

}  // namespace korva
