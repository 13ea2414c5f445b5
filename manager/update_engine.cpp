#include "manager/update_engine.h"

#include <algorithm>
#include <cstring>

#include "common/little_endian.h"
#include "manager/update_log_reader.h"

namespace korva {
namespace {

uint64_t hashName(const char* name12) {
  uint64_t a, b = 0;
  std::memcpy(&a, name12, 8);
  std::memcpy(&b, name12 + 8, 4);
  uint64_t h = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
  return h ^ (h >> 29);
}

// Cut to `width` and padded with blanks.
void putPadded(char* at, std::string_view text, size_t width) {
  size_t n = std::min(text.size(), width);
  std::memcpy(at, text.data(), n);
  std::memset(at + n, ' ', width - n);
}

}  // namespace

UpdateEngine::UpdateEngine(const DatabaseHeader& header)
    : storedFirstDate_(header.firstTransferDate),
      storedLastDate_(header.lastTransferDate),
      storedLastTime_(header.lastTransferTime),
      merged_(header),
      slots_(1024, 0) {}

UpdateEngine::Entry* UpdateEngine::findOrAdd(const char* name12, bool add) {
  size_t mask = slots_.size() - 1;
  size_t i = hashName(name12) & mask;
  while (slots_[i] != 0) {
    Entry& e = entries_[slots_[i] - 1];
    if (std::memcmp(e.name, name12, 12) == 0) return &e;
    i = (i + 1) & mask;
  }
  if (!add) return nullptr;
  Entry& e = entries_.emplace_back();
  std::memcpy(e.name, name12, 12);
  std::memset(e.uploader, 0, sizeof e.uploader);
  e.classIndex = static_cast<int8_t>(classOf(std::string(name12, 12)));
  slots_[i] = static_cast<uint32_t>(entries_.size());
  if (entries_.size() * 2 > slots_.size()) grow();
  return &entries_.back();
}

void UpdateEngine::grow() {
  std::vector<uint32_t> larger(slots_.size() * 2, 0);
  size_t mask = larger.size() - 1;
  for (uint32_t slot : slots_) {
    if (slot == 0) continue;
    size_t i = hashName(entries_[slot - 1].name) & mask;
    while (larger[i] != 0) i = (i + 1) & mask;
    larger[i] = slot;
  }
  slots_.swap(larger);
}

void UpdateEngine::handleText(std::string_view text) {
  forEachLogLine(text, [this](std::string_view raw) {
    TransferLine line;
    if (parser_.parse(raw, line)) handleLine(line);
  });
}

void UpdateEngine::handleLine(const TransferLine& line) {
  if (lastDateText_ != line.dateText) lastDateText_.assign(line.dateText);
  int16_t d = line.day;
  if (storedFirstDate_ < 1) storedFirstDate_ = d;
  if (storedLastDate_ < 1) storedLastDate_ = d;
  if (d > storedLastDate_) {
    processing_ = true;
    latestTime_ = line.seconds;
  } else if (d == storedLastDate_) {
    latestTime_ = line.seconds;
    if (line.seconds > storedLastTime_) processing_ = true;
  }
  latestDate_ = d;
  if (!processing_) return;

  ++linesProcessed_;
  bool upload = line.direction == 'U';
  if (!upload && line.direction != 'D') return;
  char name[12];
  putPadded(name, line.fileName, 12);
  Entry* e = findOrAdd(name, true);
  if (e->pass != passesMerged_) {
    e->pass = passesMerged_;
    ++entriesThisPass_;
  }
  if (upload) {
    e->sawUpload = true;
    putPadded(e->uploader, line.user, 25);
    e->uploadDate = d;
    e->downloadCount = 0;
    e->lastDownloadDate = 0;
  } else {
    ++e->downloadCount;
    e->lastDownloadDate = d;
  }
  if (entriesThisPass_ == kPassEntries) endPass();
}

// What a merge of the pass table does to the header's dates; the records
// are left to the one rewrite at the end.
void UpdateEngine::endPass() {
  merged_ = finalHeader(0);
  ++passesMerged_;
  entriesThisPass_ = 0;
}

DatabaseHeader UpdateEngine::finalHeader(int64_t logLength) const {
  DatabaseHeader h = merged_;
  h.firstTransferDate = storedFirstDate_;
  if (storedLastDate_ < latestDate_ ||
      (storedLastDate_ == latestDate_ && latestTime_ > storedLastTime_)) {
    h.lastTransferDate = latestDate_;
    h.lastTransferTime = latestTime_;
  }
  h.logOffset = static_cast<int32_t>(logLength);
  return h;
}

void UpdateEngine::serialize(const Entry& e, char* out) const {
  std::memcpy(out, e.name, 12);
  std::memcpy(out + 12, e.uploader, 25);
  writeInt16(out + 37, e.uploadDate);
  writeInt32(out + 39, e.downloadCount);
  writeInt16(out + 43, e.lastDownloadDate);
  std::memset(out + 45, 0, 3);
}

void UpdateEngine::mergeStored(char* record) {
  if (entries_.empty() || static_cast<uint8_t>(record[0]) <= 32) return;
  Entry* e = findOrAdd(record, false);
  if (e == nullptr || e->stored) return;
  e->stored = true;
  if (e->sawUpload) {
    serialize(*e, record);
    return;
  }
  // Downloads only: the stored uploader and upload date stay, counts add.
  int32_t count = readInt32(record + 39) + e->downloadCount;
  writeInt32(record + 39, count);
  writeInt16(record + 43, e->lastDownloadDate);
  std::memset(record + 45, 0, 3);
}

void UpdateEngine::appendNew(int classIndex, std::string& out) const {
  char record[kRecordSize];
  for (const Entry& e : entries_) {
    if (e.stored || e.classIndex != classIndex) continue;
    serialize(e, record);
    out.append(record, kRecordSize);
  }
}

}  // namespace korva
