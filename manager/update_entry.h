// A file name's entry in an /UPDATE run: what the run's lines say of the
// file, kept as the record KORVA.DAT will hold.
//
// An entry composes: an upload replaces uploader and upload date and
// restarts the counts, downloads add to the count and move the last
// download date. So an entry is either "uploaded by U on D, then n
// downloads, the last on L" or "n downloads, the last on L".
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/record_slots.h"
#include "common/transfer_database.h"

namespace korva::manager {

// An entry: the 48 bytes of its KORVA.DAT record (spare byte 45 set when
// the entry holds an upload, 46 once a stored record took it; both zero in
// the file), where in the log the name first appeared, and its hash. A name
// of the 12-byte field stands in bytes 0..11 as the log first wrote it; a
// longer one is kept out of line, in a text its table owns: bytes 0..11 are
// then its class character, 0x01 (a lead slot's marker, which no name from
// the log holds), its length, a zero byte, and its offset in that text.
struct RunEntry {
  char record[kRecordSize];
  uint64_t firstSeen;
  uint64_t hash;

  bool uploaded() const { return record[45] != 0; }
  bool longName() const { return record[1] == kLeadSlot; }
  // A long name in the text `names` of the entry's table.
  std::string_view nameIn(const std::string& names) const {
    uint64_t at;
    std::memcpy(&at, record + 4, 8);
    return std::string_view(names).substr(at, static_cast<unsigned char>(record[2]));
  }
  // Makes the entry's name the long name that begins at `at` of its table's
  // text.
  void placeLongName(std::string_view name, uint64_t at) {
    record[0] = classCharacter(classOf(name));
    record[1] = kLeadSlot;
    record[2] = static_cast<char>(name.size());
    record[3] = 0;
    std::memcpy(record + 4, &at, 8);
  }
};
static_assert(sizeof(RunEntry) == 64, "an entry is one cache line");

// A name to look up: a 12-byte key, or a long name.
struct NameProbe {
  const char* key12 = nullptr;
  std::string_view longName;
};

// The partition of a name's hash among `partitions`: each name has one.
inline int partitionOf(uint64_t hash, int partitions) {
  return static_cast<int>(((hash >> 32) * static_cast<uint64_t>(partitions)) >> 32);
}

// A time stamp (day, seconds) as one number that orders as the pair does.
inline int64_t stampOf(int16_t day, int32_t seconds) {
  return (static_cast<int64_t>(day) << 32) + (static_cast<int64_t>(seconds) + INT32_MAX + 1);
}

}  // namespace korva::manager
