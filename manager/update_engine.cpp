/*
 * Carries an update's running state from the stored header to the header written back. Each
 * stretch's tally is added in log order to the dates, counts and gate, while names gather in
 * names_. The stored header itself stays unchanged, so restart can begin again from it and
 * finalHeader can lay the results over a copy.
 */
#include "manager/update_engine.h"

#include <algorithm>

namespace korva::manager {

UpdateEngine::UpdateEngine(const DatabaseHeader& header, const CountingRule& rule, int partitions)
    : stored_(header), rule_(rule), names_(partitions) {
  restart();
}

void UpdateEngine::restart() {
  firstDate_ = stored_.firstTransferDate;
  newest_ = stampOf(stored_.lastTransferDate, stored_.lastTransferTime);
  // While nothing was counted, every line counts: the log's first minute
  // too.
  gateOpen_ = rule_.everyLine || stored_.lastTransferDate < 1;
  names_ = RunNames(names_.partitions());
  linesProcessed_ = 0;
  lastDateText_.clear();
  datedAhead_.clear();
  // Room taken here lets addTally keep kNamedAhead lines without allocating, as its noexcept
  // needs.
  datedAhead_.reserve(kNamedAhead);
  datedAheadCount_ = 0;
}

StretchSort UpdateEngine::makeSort() const {
  return StretchSort(rule_.latestDay, stampOf(stored_.lastTransferDate, stored_.lastTransferTime),
                     names_.partitions());
}

void UpdateEngine::addTally(BlockTally& tally) noexcept {
  if (firstDate_ < 1 && tally.firstDay != 0) firstDate_ = tally.firstDay;
  // A stretch without transfer lines carries INT64_MIN, so it cannot lower the stamp.
  if (tally.newest > newest_) newest_ = tally.newest;
  gateOpen_ = gateOpen_ || tally.gateOpened;
  linesProcessed_ += tally.linesProcessed;
  if (!tally.lastDateText.empty()) lastDateText_.swap(tally.lastDateText);
  for (std::string& line : tally.datedAhead)
    if (datedAhead_.size() < kNamedAhead) datedAhead_.push_back(std::move(line));
  datedAheadCount_ += tally.datedAheadCount;
}

void UpdateEngine::progressAt(int64_t readPosition, ReadProgress& out) const noexcept {
  out.readPosition = readPosition;
  out.linesProcessed = linesProcessed_;
  out.entriesThisPass = entriesThisPass();
  out.lastDateText.assign(lastDateText_, 0, std::min(lastDateText_.size(), kShownDate));
}

DatabaseHeader UpdateEngine::finalHeader(int64_t countedEnd) const {
  DatabaseHeader h = stored_;
  h.firstTransferDate = firstDate_;
  h.lastTransferDate = static_cast<int16_t>(newest_ >> 32);
  // The low half holds seconds plus 2^31: 3600 is kept as 2147487248, and taking off 2147483648
  // gives 3600 back.
  h.lastTransferTime = static_cast<int32_t>((newest_ & 0xFFFFFFFFll) - INT32_MAX - 1);
  h.logOffset = countedEnd;
  return h;
}

}  // namespace korva::manager
