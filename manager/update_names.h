// The run's entries, one per file name, built by folding the log's counted
// lines into them in log order, and handed to the rewrite of KORVA.DAT.
//
// The names are split into partitions by hash; each partition is merged on
// its own (several at once on different threads), so that a name has one
// owner. Within a partition the entries are kept in order of first
// appearance, which the new records of a letter class follow.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/transfer_database.h"
#include "manager/update_entry.h"
#include "manager/update_stretch_sort.h"

namespace korva::manager {

class RunNames {
 public:
  explicit RunNames(int partitions);

  int partitions() const { return static_cast<int>(parts_.size()); }
  // Folds a stretch's lines of partition k's names into the run's entries.
  // Stretches are folded in log order; different partitions may be folded
  // on different threads at once.
  void fold(int k, const std::vector<NameLine>& lines);
  size_t size() const;

  // Once the log is read: the new names by letter class in order of first
  // appearance, and a filter that tells most names the run does not hold
  // without a lookup. Then, in this order:
  void prepareWriteOut();
  // The next `count` stored slots (whole records), before their records are
  // offered one by one: the names the run may hold are picked out here in
  // one pass over the block, so that the rest cost mergeStored a compare.
  void recordsAhead(const char* slots, size_t count, bool slotMarkers);
  // Folds the run's entry of this stored record's name into it (its values,
  // in place). Each entry folds into the first stored record of its name.
  // Inline: most stored records are not the run's, and for those the call
  // is one compare.
  void mergeStored(char* slots, size_t slotCount) {
    const size_t i =
        (reinterpret_cast<uintptr_t>(slots) - reinterpret_cast<uintptr_t>(aheadBase_)) /
        kRecordSize;
    if (i < aheadCount_ &&
        (nextCandidate_ == candidates_.size() || candidates_[nextCandidate_].index > i))
      return;
    mergeCandidate(slots, slotCount);
  }
  // Of the short stored records announced from `slot` on (a file without
  // slot markers), how many, at most `limit`, mergeStored would leave as they
  // are: those before the next the filter lets through.
  size_t storedUntouched(const char* slot, size_t limit) {
    const size_t i =
        (reinterpret_cast<uintptr_t>(slot) - reinterpret_cast<uintptr_t>(aheadBase_)) / kRecordSize;
    if (i >= aheadCount_) return 0;
    while (nextCandidate_ < candidates_.size() && candidates_[nextCandidate_].index < i)
      ++nextCandidate_;
    const size_t next =
        nextCandidate_ == candidates_.size() ? aheadCount_ : candidates_[nextCandidate_].index;
    return std::min(limit, next - i);
  }
  // Appends the records of class k's names that no stored record took.
  void appendNew(int classIndex, std::string& out);

 private:
  // Entries are kept in pages of 2 MB, which past the first the system may
  // back with huge pages; the first page's memory is taken as its entries
  // are written.
  static constexpr size_t kPageShift = 15;  // 32768 entries a page
  struct FreePage {
    void operator()(RunEntry* page) const;
  };
  struct Partition {
    std::vector<std::unique_ptr<RunEntry[], FreePage>>
        pages;  // entries in order of first appearance
    size_t count = 0;
    // Open addressing: 0 free, else the hash's high half above 1 + entry.
    std::vector<uint64_t> index = std::vector<uint64_t>(1024, 0);

    std::string longNames;  // the entries' long names

    RunEntry& at(size_t i) { return pages[i >> kPageShift][i & ((size_t{1} << kPageShift) - 1)]; }
    RunEntry* find(const NameProbe& name, uint64_t hash);
    // Adds a copy of `e`, whose name is `name`.
    RunEntry& add(const RunEntry& e, const NameProbe& name);
    // The entry of a line's name, added when the run has none.
    RunEntry& entryFor(const NameProbe& name, uint64_t hash, int64_t position);
    void grow();
  };
  // A line read again: an upload, or a long name's.
  static void foldReadAgain(Partition& part, const NameLine& line);
  // mergeStored for a record the filter let through or one not announced.
  void mergeCandidate(char* slots, size_t slotCount);
  RunEntry* find(const NameProbe& name, uint64_t hash);
  // Whether the filter lets through a name of this filterHash.
  bool mayHold(uint64_t filterHash) const;

  std::vector<Partition> parts_;
  std::array<std::vector<RunEntry*>, kClassCount> newByClass_;
  // A stored record of the block at aheadBase_ whose name the filter lets
  // through, and its name's hash.
  struct Candidate {
    size_t index;
    uint64_t hash;
  };

  std::vector<uint64_t> filter_;       // two bits per name, both in one word
  std::vector<Candidate> candidates_;  // in file order
  size_t nextCandidate_ = 0;
  size_t aheadCount_ = 0;
  const char* aheadBase_ = nullptr;
  bool slotMarkers_ = false;  // of the stored records
  std::string longName_;      // a stored long record's name, put together
};

}  // namespace korva::manager
