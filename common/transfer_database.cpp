/*
 * Converts the database header and records between their fixed byte layouts and structs, and sorts
 * names into letter classes. Parsing reads fields at fixed offsets and judges nothing; a caller
 * asks valid() about the header. Serializing starts from zero bytes and fills in the fields, so
 * whatever is not written stays NUL. A record's class and name length decide whether it takes one
 * slot or a run of them.
 */
#include "common/transfer_database.h"

#include <algorithm>

#include "common/file_name_case.h"
#include "common/little_endian.h"
#include "common/record_slots.h"

namespace korva {
namespace {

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
  // A short input is filled with zeros, so the reads below stay inside the buffer; an empty one
  // gives formatVersion 0, which valid() refuses.
  b.resize(kHeaderSize, '\0');
  DatabaseHeader h;
  h.formatVersion = readInt16(b.data());
  // The 28 ends take bytes 2 to 113, right up to the spare bytes at 114.
  for (int k = 0; k < kClassCount; ++k) h.classEnd[k] = readInt32(b.data() + 2 + 4 * k);
  h.spareBytes = b.substr(114, 4);
  h.firstTransferDate = readInt16(b.data() + 118);
  h.lastTransferDate = readInt16(b.data() + 120);
  // The low half is added unsigned, or its top bit would subtract: high 1 and low 0xFFFFFFFF give
  // 4294967296 + 4294967295 = 8589934591.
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
  // Exactly 10 bytes, or the replace would shift the high half of logOffset already written at
  // 140.
  reserved.resize(kReservedSize, '\0');
  b.replace(kReservedAt, kReservedSize, reserved);
  b.resize(kHeaderSize, '\0');
  return b;
}

// Only the name depends on slotCount; the other fields come from the first slot, so 48 bytes must
// be readable there.
TransferRecord TransferRecord::parse(const char* slots, size_t slotCount, bool slotMarkers) {
  TransferRecord r;
  std::string longName;
  r.fileName = std::string(recordName(slots, slotCount, slotMarkers, longName));
  r.uploaderName.assign(slots + 12, kUploaderWidth);
  r.uploadDate = readInt16(slots + 37);
  r.downloadCount = readInt32(slots + 39);
  r.lastDownloadDate = readInt16(slots + 43);
  r.spareBytes.assign(slots + 45, 3);
  return r;
}

std::string TransferRecord::serialize() const {
  const int k = classOf(fileName);
  const bool isLong = k >= 0 && !fitsShortRecord(fileName);
  const std::string name = fileName.substr(0, kLongestName);
  // A name of 50 bytes takes three slots: the lead, one with 46 name bytes and one with the last
  // 4.
  const size_t slots = isLong ? 1 + continuationSlots(name.size()) : 1;
  std::string b(slots * kRecordSize, '\0');
  if (isLong) {
    b[0] = classCharacter(k);
    b[1] = kLeadSlot;
    // Lengths above 127 come out negative where char is signed, so a reader must take this byte as
    // unsigned.
    b[2] = static_cast<char>(name.size());
    for (size_t s = 1; s < slots; ++s) {
      char* slot = b.data() + s * kRecordSize;
      slot[0] = classCharacter(k);
      slot[1] = kContinuationSlot;
      const size_t from = (s - 1) * kNameBytesPerSlot;
      name.copy(slot + 2, std::min(kNameBytesPerSlot, name.size() - from), from);
    }
  } else {
    b.replace(0, kShortNameWidth, fixedWidth(fileName, kShortNameWidth));
  }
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
  // Unsigned, so that bytes from 128 up reach class 27 instead of passing for control bytes. After
  // folding, 'b' is 66 and gives 2, '7' is 55 and gives 0, '_' is 95 and gives 27.
  const int c = static_cast<unsigned char>(foldNameByte(fileName[0]));
  if (c <= 32) return -1;
  if (c <= 64) return 0;
  if (c <= 90) return c - 64;
  return 27;
}

}  // namespace korva
