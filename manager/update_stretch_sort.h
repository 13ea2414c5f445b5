// The counted lines of one stretch of the transfer log, each cut to a small
// record of its name and sorted into the partition of that name: the
// partitions' owners then fold them into the run's names (RunNames) in log
// order, each partition on one thread, with no table of the stretch's own
// to build and merge.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/processor_clones.h"
#include "common/transfer_line.h"
#include "manager/update_entry.h"

namespace korva::manager {

// A counted download or upload line. A line of a name of the 12-byte
// field says all it says here: the name's key (cut and blank-padded), its
// day, and for an upload the uploader, in the record after it (kUploader).
// A line of a longer name is read again by its fold (they are few): its
// text stands in place of the key.
struct NameLine {
  enum Kind : uint8_t { kDownload, kUpload, kReadAgain };

  char key[12];
  int16_t day;
  Kind kind;
  char spare;
  uint64_t hash;
  int64_t position;  // of the line in the log

  std::string_view text() const {
    const char* at;
    uint32_t size;
    std::memcpy(&at, key, sizeof at);
    std::memcpy(&size, key + sizeof at, sizeof size);
    return {at, size};
  }
  void keepText(std::string_view line) {
    const char* at = line.data();
    const auto size = static_cast<uint32_t>(line.size());
    std::memcpy(key, &at, sizeof at);
    std::memcpy(key + sizeof at, &size, sizeof size);
  }
  // The record after an upload's: its uploader, cut and padded to the
  // record's field, in its first bytes.
  const char* uploader() const { return key; }
};
constexpr size_t kUploaderWidth = 25;
static_assert(sizeof(NameLine) == 32 && sizeof(NameLine) >= kUploaderWidth,
              "two records a cache line");

// What a stretch says apart from its names' lines.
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

// The 12 bytes of a name of up to 12 bytes, blank-padded, into key[0..15].
// The 16 bytes at the name are readable.
void nameKey(std::string_view name, char* key);

// The user name of a line, joined again with "," when it spans two fields,
// cut to `width` and padded with blanks.
void putUser(char* at, const TransferLine& line, size_t width);

class StretchSort {
 public:
  // Lines count once a line is newer than `storedNewest` (stampOf the
  // header's last transfer), or from the start when the gate is open.
  StretchSort(int16_t latestDay, int64_t storedNewest, int partitions);

  // Starts a new stretch; the lines and the tally of the last are gone.
  void reset(bool gateOpen);
  // Sorts the lines of `text`, which lies at offset `at` of the log and is
  // followed by kLineMaskPadding readable bytes, and which stays where it
  // is while its lines are folded. A stretch may be given in several
  // texts, in log order. Returns where in `text` the line after the last
  // one starts.
  size_t sort(std::string_view text, int64_t at);

  bool gateOpen() const { return gateOpen_; }
  const BlockTally& tally() const { return tally_; }
  BlockTally& tally() { return tally_; }
  // The lines of partition k's names, in log order, an upload's followed
  // by its uploader.
  const std::vector<NameLine>& partition(int k) const {
    return byPartition_[static_cast<size_t>(k)];
  }

 private:
  // What the line loops keep between lines of one text.
  struct InText {
    std::string_view text;
    int64_t at;
    // The last transfer line's text, kept as two words (a copy of the
    // line's view as one 16-byte word would wait on its two halves just
    // stored on every line).
    const char* lastTransfer = nullptr;
    size_t lastTransferSize = 0;
  };
  size_t sortBaseline(InText& in);
#if KORVA_AVX2_LINES
  KORVA_AVX2 size_t sortAvx2(InText& in);
#endif
  KORVA_INLINE void take(InText& in, LineVerdict verdict, const TransferLine& line,
                         std::string_view lineText);
  KORVA_INLINE void note(const TransferLine& line, std::string_view lineText, int64_t position);

  TransferLineParser parser_;
  int64_t storedNewest_;
  int partitions_;
  bool gateOpen_ = true;
  BlockTally tally_;
  std::vector<std::vector<NameLine>> byPartition_;
};

}  // namespace korva::manager
