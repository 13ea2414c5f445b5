// What an /UPDATE run learns from the transfer log, kept so that the whole
// run ends in one rewrite of KORVA.DAT.
//
// The database this leaves is the one that merging a table of at most 1000
// names into KORVA.DAT at every 1000th distinct name would leave: a file's
// lines fold into one entry whatever pass they fall in (an upload restarts
// the counts, a pass of downloads only adds to the stored record), and new
// names join the end of their letter class in order of first appearance.
// The header's last transfer is the newest line read, whatever the order of
// the lines, so that a later run's date test never counts a line again.
//
// The log is read in stretches (StretchSort), whose lines are folded into
// the run's names (RunNames) and whose tallies are added here, in log order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/transfer_database.h"
#include "manager/update_names.h"
#include "manager/update_progress.h"
#include "manager/update_stretch_sort.h"

namespace korva::manager {

constexpr int kPassEntries = 1000;

// What a run counts.
struct CountingRule {
  // The lines read were never counted (reading resumes where the counted
  // log ends): every one counts. Otherwise counting starts at the first
  // line newer than the header's last transfer, or at the first line when
  // nothing was counted yet.
  bool everyLine = false;
  // Lines dated after this day are no transfers.
  int16_t latestDay = INT16_MAX;
};

class UpdateEngine {
 public:
  // `header` is KORVA.DAT's header as read (all dates 0 for a new file);
  // the names are kept in `partitions` partitions.
  UpdateEngine(const DatabaseHeader& header, const CountingRule& rule, int partitions);

  // A sort for the run's stretches, and whether counting has begun.
  StretchSort makeSort() const;
  bool gateOpen() const { return gateOpen_; }
  RunNames& names() { return names_; }
  // Adds a stretch's tally; stretches in log order, each after its lines
  // were folded. Takes no memory (the room for what it keeps is taken
  // ahead), so that it may run where nothing may throw.
  void addTally(BlockTally& tally) noexcept;
  // What the screen shows, the log read up to `readPosition`, into `out`
  // (whose text keeps its room: nothing is taken once it had kShownDate).
  void progressAt(int64_t readPosition, ReadProgress& out) const noexcept;
  // Forgets everything learnt, to read the log again from the start.
  void restart();

  // The header the run leaves, apart from classEnd and the log's
  // fingerprint, for a log counted up to `countedEnd`.
  DatabaseHeader finalHeader(int64_t countedEnd) const;

  // Whether any entry was made: only then are records rewritten.
  bool changesRecords() const { return names_.size() != 0; }
  // The write-out, once the log is read: prepareWriteOut, then the stored
  // records in file order (recordsAhead before each block of them,
  // mergeStored for each) and the new records of each class (appendNew).
  void prepareWriteOut() { names_.prepareWriteOut(); }
  void recordsAhead(const char* slots, size_t count, bool slotMarkers) {
    names_.recordsAhead(slots, count, slotMarkers);
  }
  void mergeStored(char* slots, size_t slotCount) { names_.mergeStored(slots, slotCount); }
  size_t storedUntouched(const char* slot, size_t limit) {
    return names_.storedUntouched(slot, limit);
  }
  void appendNew(int classIndex, std::string& out) { names_.appendNew(classIndex, out); }

  // For the screen.
  size_t distinctNames() const { return names_.size(); }
  int64_t linesProcessed() const { return linesProcessed_; }
  // The names of the pass in hand, counting a pass as 1000 new names.
  int entriesThisPass() const { return static_cast<int>(names_.size() % kPassEntries); }
  std::string_view lastDateText() const { return lastDateText_; }
  // The lines dated after the latest day, in log order: the first
  // kNamedAhead of them, and how many there were.
  const std::vector<std::string>& datedAhead() const { return datedAhead_; }
  int64_t datedAheadCount() const { return datedAheadCount_; }

 private:
  DatabaseHeader stored_;
  CountingRule rule_;
  int16_t firstDate_;
  int64_t newest_;
  bool gateOpen_;
  RunNames names_;
  int64_t linesProcessed_ = 0;
  std::string lastDateText_;
  std::vector<std::string> datedAhead_;
  int64_t datedAheadCount_ = 0;
};

}  // namespace korva::manager
