#include "manager/update_engine.h"

#include <algorithm>
#include <string>
#include <cstring>

#include "common/little_endian.h"
#include "manager/name_set.h"
#include "manager/update_log_reader.h"

namespace korva {
namespace {

// Cut to `width` and padded with blanks.
void putPadded(char* at, std::string_view text, size_t width) {
  size_t n = std::min(text.size(), width);
  std::memcpy(at, text.data(), n);
  std::memset(at + n, ' ', width - n);
}

// The user name of a line, joined again with "," when it spans two fields,
// cut to `width` and padded with blanks.
void putUser(char* at, const TransferLine& line, size_t width) {
  if (!line.spansTwoFields) return putPadded(at, line.user, width);
  size_t n = std::min(line.user.size(), width);
  std::memcpy(at, line.user.data(), n);
  if (n < width) at[n++] = ',';
  putPadded(at + n, line.userRest, width - n);
}

bool sameName(const char* a, const char* b) {
  uint64_t a8, b8;
  uint32_t a4, b4;
  std::memcpy(&a8, a, 8);
  std::memcpy(&b8, b, 8);
  std::memcpy(&a4, a + 8, 4);
  std::memcpy(&b4, b + 8, 4);
  return ((a8 ^ b8) | (a4 ^ b4)) == 0;
}

}  // namespace

UpdateEngine::UpdateEngine(const DatabaseHeader& header, const CountingRule& rule)
    : stored_(header),
      firstDate_(header.firstTransferDate),
      newestDate_(header.lastTransferDate),
      newestTime_(header.lastTransferTime),
      // While nothing was counted, every line counts: the log's first
      // minute too.
      processing_(rule.everyLine || header.lastTransferDate < 1),
      latestDay_(rule.latestDay),
      table_(1024, Entry{}),
      parser_(rule.latestDay) {}

UpdateEngine::Entry& UpdateEngine::findOrAdd(const char* name12, uint64_t hash) {
  size_t mask = table_.size() - 1;
  size_t i = hash & mask;
  while (table_[i].order != 0) {
    if (sameName(table_[i].name, name12)) return table_[i];
    i = (i + 1) & mask;
  }
  Entry& e = table_[i];
  std::memcpy(e.name, name12, 12);
  e.order = static_cast<uint32_t>(++count_);
  e.pass = -1;
  if (count_ * 2 <= table_.size()) return e;
  grow();
  return findOrAdd(name12, hash);
}

void UpdateEngine::grow() {
  std::vector<Entry> larger(table_.size() * 2, Entry{});
  size_t mask = larger.size() - 1;
  for (const Entry& e : table_) {
    if (e.order == 0) continue;
    size_t i = hashName12(e.name) & mask;
    while (larger[i].order != 0) i = (i + 1) & mask;
    larger[i] = e;
  }
  table_.swap(larger);
}

void UpdateEngine::parseText(std::string_view text, TransferLineParser& parser,
                             ParsedText& out) {
  out.lines.clear();
  out.lastDateText = {};
  out.datedAhead.clear();
  out.datedAheadCount = 0;
  forEachLogLine(text, [&](std::string_view raw) {
    TransferLine line;
    const LineVerdict verdict = parser.read(raw, line);
    if (verdict == LineVerdict::kDatedAhead) {
      if (out.datedAhead.size() < kNamedAhead) out.datedAhead.emplace_back(raw);
      ++out.datedAheadCount;
    }
    if (verdict != LineVerdict::kTransfer) return;
    Pending& p = out.lines.emplace_back();
    putPadded(p.name, line.fileName, 12);
    if (line.direction == 'U') putUser(p.user, line, 25);
    p.direction = line.direction;
    p.day = line.day;
    p.seconds = line.seconds;
    p.hash = hashName12(p.name);
    out.lastDateText = line.dateText;
  });
}

void UpdateEngine::handleParsed(const ParsedText& parsed) {
  // The slot of a line a few lines ahead is fetched while this one is
  // handled, so that the cache misses of the lookups overlap instead of
  // queueing. (A table that grows meanwhile only makes a fetch useless.)
  constexpr size_t kAhead = 16;
  const std::vector<Pending>& lines = parsed.lines;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i + kAhead < lines.size())
      __builtin_prefetch(&table_[lines[i + kAhead].hash & (table_.size() - 1)]);
    handleLine(lines[i]);
  }
  if (!parsed.lines.empty() && lastDateText_ != parsed.lastDateText)
    lastDateText_.assign(parsed.lastDateText);
  for (const std::string& line : parsed.datedAhead)
    if (datedAhead_.size() < kNamedAhead) datedAhead_.push_back(line);
  datedAheadCount_ += parsed.datedAheadCount;
}

void UpdateEngine::handleText(std::string_view text) {
  parseText(text, parser_, parsed_);
  handleParsed(parsed_);
}

void UpdateEngine::handleLine(const Pending& line) {
  const int16_t d = line.day;
  if (firstDate_ < 1) firstDate_ = d;
  if (!processing_ && (d > stored_.lastTransferDate ||
                       (d == stored_.lastTransferDate && line.seconds > stored_.lastTransferTime)))
    processing_ = true;
  if (d > newestDate_ || (d == newestDate_ && line.seconds > newestTime_)) {
    newestDate_ = d;
    newestTime_ = line.seconds;
  }
  if (!processing_) return;

  ++linesProcessed_;
  bool upload = line.direction == 'U';
  if (!upload && line.direction != 'D') return;
  Entry& e = findOrAdd(line.name, line.hash);
  if (e.pass != passesMerged_) {
    e.pass = passesMerged_;
    ++entriesThisPass_;
  }
  if (upload) {
    if (e.uploader == 0) {
      uploaders_.emplace_back();
      e.uploader = static_cast<uint32_t>(uploaders_.size());
    }
    std::memcpy(uploaders_[e.uploader - 1].data(), line.user, 25);
    e.uploadDate = d;
    e.downloadCount = 0;
    e.lastDownloadDate = 0;
  } else {
    e.downloadCount = addDownloads(e.downloadCount, 1);
    e.lastDownloadDate = d;
  }
  if (entriesThisPass_ == kPassEntries) endPass();
}

// A pass ends where the table of a pass-by-pass merge would fill; the
// records are left to the one rewrite at the end.
void UpdateEngine::endPass() {
  ++passesMerged_;
  entriesThisPass_ = 0;
}

DatabaseHeader UpdateEngine::finalHeader(int64_t countedEnd) const {
  DatabaseHeader h = stored_;
  h.firstTransferDate = firstDate_;
  h.lastTransferDate = newestDate_;
  h.lastTransferTime = newestTime_;
  h.logOffset = static_cast<int32_t>(countedEnd);
  return h;
}

void UpdateEngine::serialize(const Entry& e, char* out) const {
  std::memcpy(out, e.name, 12);
  if (e.uploader != 0) {
    std::memcpy(out + 12, uploaders_[e.uploader - 1].data(), 25);
  } else {
    std::memset(out + 12, 0, 25);
  }
  writeInt16(out + 37, e.uploadDate);
  writeInt32(out + 39, e.downloadCount);
  writeInt16(out + 43, e.lastDownloadDate);
  std::memset(out + 45, 0, 3);
}

// The new names by class in order of first appearance, once the log is read.
void UpdateEngine::orderNewNames() {
  ordered_ = true;
  merged_.assign(count_, 0);
  for (size_t i = 0; i < table_.size(); ++i) {
    int k = table_[i].order == 0 ? -1 : classOf(std::string(table_[i].name, 12));
    if (k >= 0) newByClass_[k].push_back(static_cast<uint32_t>(i));
  }
  for (auto& slots : newByClass_) {
    std::sort(slots.begin(), slots.end(),
              [this](uint32_t a, uint32_t b) { return table_[a].order < table_[b].order; });
  }
}

void UpdateEngine::mergeStored(char* record) {
  if (count_ == 0 || static_cast<uint8_t>(record[0]) <= 32) return;
  if (!ordered_) orderNewNames();
  size_t mask = table_.size() - 1;
  size_t i = hashName12(record) & mask;
  while (table_[i].order != 0 && !sameName(table_[i].name, record)) i = (i + 1) & mask;
  Entry& e = table_[i];
  if (e.order == 0 || merged_[e.order - 1]) return;
  merged_[e.order - 1] = 1;
  if (e.uploader != 0) {
    serialize(e, record);
    return;
  }
  // Downloads only: the stored uploader and upload date stay, counts add.
  writeInt32(record + 39, addDownloads(readInt32(record + 39), e.downloadCount));
  writeInt16(record + 43, e.lastDownloadDate);
  std::memset(record + 45, 0, 3);
}

void UpdateEngine::appendNew(int classIndex, std::string& out) {
  if (count_ == 0) return;
  if (!ordered_) orderNewNames();
  char record[kRecordSize];
  for (uint32_t slot : newByClass_[classIndex]) {
    const Entry& e = table_[slot];
    if (merged_[e.order - 1]) continue;
    serialize(e, record);
    out.append(record, kRecordSize);
  }
}

}  // namespace korva
