// The lines of one stretch of the transfer log folded into one entry per
// file name: what the stretch says of the file, ready to be composed with
// what earlier stretches said.
//
// An entry composes: an upload replaces uploader and upload date and
// restarts the counts, downloads add to the count and move the last
// download date. So a stretch's entry is either "uploaded by U on D, then n
// downloads, the last on L" or "n downloads, the last on L", and entries of
// consecutive stretches compose in log order (RunNames).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/record_slots.h"
#include "common/transfer_database.h"
#include "common/transfer_line.h"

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

// What a stretch says apart from its entries.
struct BlockTally {
  int64_t linesProcessed = 0;
  int16_t firstDay = 0;                 // of its first transfer line, 0 when none
  int64_t newest = INT64_MIN;           // stampOf the newest transfer line
  bool gateOpened = false;              // counting began in the stretch
  std::string lastDateText;             // of its last transfer line
  std::vector<std::string> datedAhead;  // the first kNamedAhead such lines
  int64_t datedAheadCount = 0;
  // The stretch holds what a walk cut into chunks might read otherwise: a
  // CR not followed by LF, or a line close to a chunk's length.
  bool needsChunks = false;
};

// Lines dated ahead that a run keeps to name; the rest are only counted.
constexpr size_t kNamedAhead = 20;

class BlockFold {
 public:
  // Lines count once a line is newer than `storedNewest` (stampOf the
  // header's last transfer), or from the start when the gate is open.
  BlockFold(int16_t latestDay, int64_t storedNewest, int partitions);

  // Starts a new stretch; the entries and the tally of the last are gone.
  void reset(bool gateOpen);
  // Folds the lines of `text`, which lies at offset `at` of the log and is
  // followed by kLineMaskPadding readable bytes. A stretch may be given in
  // several texts, in log order. Returns where in `text` the line after
  // the last one starts.
  size_t fold(std::string_view text, int64_t at);

  bool gateOpen() const { return gateOpen_; }
  const BlockTally& tally() const { return tally_; }
  BlockTally& tally() { return tally_; }
  // The entries of partition k, in order of first appearance.
  const std::vector<uint32_t>& partition(int k) const { return byPartition_[k]; }
  const RunEntry& entry(uint32_t i) const { return entries_[i]; }
  // The name of one of its entries.
  NameProbe nameOf(const RunEntry& e) const {
    return e.longName() ? NameProbe{nullptr, e.nameIn(longNames_)} : NameProbe{e.record, {}};
  }
  size_t size() const { return entries_.size(); }

 private:
  // A counted line waiting for its name's entry.
  struct Pending {
    char key[16];
    std::string_view longName;  // a name past the 12-byte field, else empty
    uint64_t hash;
    int64_t position;
    int16_t day;
    bool upload;
    char uploader[25];
  };
  static constexpr size_t kPending = 8;

  void note(const TransferLine& line, int64_t position);
  void apply(const Pending& p);
  RunEntry& findOrAdd(const Pending& p);
  void grow();

  TransferLineParser parser_;
  int64_t storedNewest_;
  int partitions_;
  bool gateOpen_ = true;
  BlockTally tally_;
  Pending pending_[kPending];
  size_t pendingNext_ = 0;   // where the next line waits
  size_t pendingCount_ = 0;  // lines waiting
  std::vector<RunEntry> entries_;
  std::string longNames_;        // the entries' long names
  std::vector<uint32_t> index_;  // open addressing: 0 free, else 1 + entry
  std::vector<std::vector<uint32_t>> byPartition_;
};

}  // namespace korva::manager
