#include "manager/update_names.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "common/file_name_case.h"
#include "common/little_endian.h"
#include "common/record_slots.h"
#include "manager/name_set.h"
#include "platform/memory_advice.h"

namespace korva::manager {
namespace {

// Lookups this many entries ahead are fetched while one is handled, so
// that their cache misses overlap.
constexpr size_t kAhead = 8;
// The lines a fold fetches ahead: more, as each costs less than a lookup.
constexpr size_t kFoldAhead = 16;

// An entry's class: its name's first byte, or a long name's class character.
int classOfRecord(const char* record) {
  const int c = static_cast<unsigned char>(foldNameByte(record[0]));
  return c <= 64 ? 0 : c <= 90 ? c - 64 : 27;
}

uint64_t tagOf(uint64_t hash) { return hash & 0xFFFFFFFF00000000ull; }

// An upload: its uploader and day replace the rest, the counts start again.
void foldUpload(char* record, const char* uploader, int16_t day) {
  std::memcpy(record + 12, uploader, kUploaderWidth);
  writeInt16(record + 37, day);
  writeInt32(record + 39, 0);
  writeInt16(record + 43, 0);
  record[45] = 1;
}

void foldDownload(char* record, int16_t day) {
  writeInt32(record + 39, addDownloads(readInt32(record + 39), 1));
  writeInt16(record + 43, day);
}

// The filter's own hash of a 12-byte key: two multiplies, cheaper than
// hashName12, since every stored record is hashed for the filter and only
// the few it lets through for the table. Its high half mixes every byte.
// Keys alike but for case hash alike: it leaves out the bit that tells the
// cases of a letter apart (and so a few other bytes apart, which only lets
// a few more names through to the table's exact compare). (A long name's
// filter hash is its table hash: those are few.)
uint64_t filterHash(const char* name12) {
  constexpr uint64_t kCaseBits = 0x2020202020202020ull;
  uint64_t a, b = 0;
  std::memcpy(&a, name12, 8);
  std::memcpy(&b, name12 + 8, 4);
  return ((a & ~kCaseBits) * 0x9E3779B97F4A7C15ull) ^ ((b & ~kCaseBits) * 0xC2B2AE3D27D4EB4Full);
}

bool sameName(const RunEntry& e, const std::string& names, const NameProbe& name) {
  if (name.key12 != nullptr) return !e.longName() && sameName12(e.record, name.key12);
  return e.longName() && sameFileName(e.nameIn(names), name.longName);
}

// A filter hash's word of the filter (of `words`, a power of two) and its
// two bits there: one memory read tells a name apart.
size_t filterWord(uint64_t hash, size_t words) { return (hash >> 32) & (words - 1); }
uint64_t filterBits(uint64_t hash) {
  return (uint64_t{1} << ((hash >> 20) & 63)) | (uint64_t{1} << ((hash >> 26) & 63));
}

}  // namespace

RunNames::RunNames(int partitions) : parts_(static_cast<size_t>(partitions)) {}

RunEntry* RunNames::Partition::find(const NameProbe& name, uint64_t hash) {
  const size_t mask = index.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const uint64_t slot = index[i];
    if (slot == 0) return nullptr;
    if (tagOf(slot) != tagOf(hash)) continue;
    RunEntry& e = at((slot & 0xFFFFFFFFull) - 1);
    if (sameName(e, longNames, name)) return &e;
  }
}

RunEntry& RunNames::Partition::add(const RunEntry& e, const NameProbe& name) {
  if ((count >> kPageShift) == pages.size()) {
    const size_t bytes = sizeof(RunEntry) << kPageShift;
    auto* page = static_cast<RunEntry*>(std::aligned_alloc(platform::kHugePage, bytes));
    if (page == nullptr) throw std::bad_alloc();
    // Not the first: a partition of a few names keeps to the small pages it
    // touches.
    if (!pages.empty()) platform::adviseHugePages(page, bytes);
    pages.emplace_back(page);
  }
  RunEntry& added = at(count);
  added = e;
  if (name.key12 == nullptr) {
    added.placeLongName(name.longName, longNames.size());
    longNames.append(name.longName);
  }
  ++count;
  const size_t mask = index.size() - 1;
  size_t i = e.hash & mask;
  while (index[i] != 0) i = (i + 1) & mask;
  index[i] = tagOf(e.hash) | count;
  if (count * 2 > index.size()) grow();
  return added;
}

void RunNames::FreePage::operator()(RunEntry* page) const { std::free(page); }

void RunNames::Partition::grow() {
  index.assign(index.size() * 2, 0);
  platform::adviseHugePages(index.data(), index.size() * sizeof index[0]);
  const size_t mask = index.size() - 1;
  for (size_t n = 0; n < count; ++n) {
    const uint64_t hash = at(n).hash;
    size_t i = hash & mask;
    while (index[i] != 0) i = (i + 1) & mask;
    index[i] = tagOf(hash) | (n + 1);
  }
}

RunEntry& RunNames::Partition::entryFor(const NameProbe& name, uint64_t hash, int64_t position) {
  if (RunEntry* e = find(name, hash)) return *e;
  RunEntry e;
  if (name.key12 != nullptr) std::memcpy(e.record, name.key12, kShortNameWidth);
  std::memset(e.record + kShortNameWidth, 0, kRecordSize - kShortNameWidth);
  e.firstSeen = static_cast<uint64_t>(position);
  e.hash = hash;
  return add(e, name);
}

void RunNames::foldReadAgain(Partition& part, const NameLine& l) {
  TransferLineParser parser;
  TransferLine line;
  parser.read(l.text(), line);
  char key[16];
  NameProbe name{key, {}};
  if (line.fileName.size() <= kShortNameWidth) {
    nameKey(line.fileName, key);
  } else {
    name = {nullptr, line.fileName};
  }
  char* r = part.entryFor(name, l.hash, l.position).record;
  if (line.direction != 'U') return foldDownload(r, l.day);
  char uploader[kUploaderWidth];
  putUser(uploader, line, kUploaderWidth);
  foldUpload(r, uploader, l.day);
}

void RunNames::fold(int k, const std::vector<NameLine>& lines) {
  Partition& part = parts_[static_cast<size_t>(k)];
  const size_t n = lines.size();
  for (size_t i = 0; i < n; ++i) {
    // Two steps ahead: the index slot of one name, then, once that slot is
    // likely in the cache, the entry it names.
    if (i + 2 * kFoldAhead < n)
      __builtin_prefetch(&part.index[lines[i + 2 * kFoldAhead].hash & (part.index.size() - 1)]);
    if (i + kFoldAhead < n) {
      const uint64_t hash = lines[i + kFoldAhead].hash;
      const uint64_t slot = part.index[hash & (part.index.size() - 1)];
      if (slot != 0 && tagOf(slot) == tagOf(hash))
        __builtin_prefetch(&part.at((slot & 0xFFFFFFFFull) - 1));
    }
    const NameLine& l = lines[i];
    if (l.kind == NameLine::kReadAgain) {
      foldReadAgain(part, l);
      continue;
    }
    char* r = part.entryFor({l.key, {}}, l.hash, l.position).record;
    if (l.kind == NameLine::kUpload) {
      foldUpload(r, lines[++i].uploader(), l.day);
    } else {
      foldDownload(r, l.day);
    }
  }
}

size_t RunNames::size() const {
  size_t n = 0;
  for (const Partition& p : parts_) n += p.count;
  return n;
}

RunEntry* RunNames::find(const NameProbe& name, uint64_t hash) {
  return parts_[static_cast<size_t>(partitionOf(hash, partitions()))].find(name, hash);
}

bool RunNames::mayHold(uint64_t hash) const {
  const uint64_t bits = filterBits(hash);
  return (filter_[filterWord(hash, filter_.size())] & bits) == bits;
}

void RunNames::prepareWriteOut() {
  const size_t total = size();
  // Partitions are each in order of first appearance: merged by it, the
  // names fall into their classes in that order in one pass.
  std::vector<size_t> next(parts_.size(), 0);
  for (auto& list : newByClass_) list.clear();
  for (size_t n = 0; n < total; ++n) {
    size_t best = SIZE_MAX;
    for (size_t p = 0; p < parts_.size(); ++p) {
      if (next[p] == parts_[p].count) continue;
      if (best == SIZE_MAX ||
          parts_[p].at(next[p]).firstSeen < parts_[best].at(next[best]).firstSeen)
        best = p;
    }
    RunEntry& e = parts_[best].at(next[best]++);
    newByClass_[static_cast<size_t>(classOfRecord(e.record))].push_back(&e);
  }
  size_t words = 1;
  while (words * 64 < total * 16) words *= 2;
  filter_.assign(words, 0);
  for (Partition& p : parts_) {
    for (size_t n = 0; n < p.count; ++n) {
      const RunEntry& e = p.at(n);
      const uint64_t hash = e.longName() ? e.hash : filterHash(e.record);
      filter_[filterWord(hash, words)] |= filterBits(hash);
    }
  }
}

void RunNames::recordsAhead(const char* slots, size_t count, bool slotMarkers) {
  candidates_.clear();
  nextCandidate_ = 0;
  aheadBase_ = slots;
  aheadCount_ = count;
  slotMarkers_ = slotMarkers;
  if (filter_.empty()) return;
  if (!slotMarkers) {
    for (size_t i = 0; i < count; ++i) {
      const char* record = slots + i * kRecordSize;
      if (static_cast<unsigned char>(record[0]) <= 32) continue;
      if (mayHold(filterHash(record))) candidates_.push_back({i, hashName12(record)});
    }
    return;
  }
  forEachRecord(std::string_view(slots, count * kRecordSize), true,
                [&](const char* record, size_t n, size_t i) {
                  if (isContinuationSlot(record)) return;
                  if (n > 1) {
                    const uint64_t hash = foldedNameHash(recordName(record, n, true, longName_));
                    if (mayHold(hash)) candidates_.push_back({i, hash});
                    return;
                  }
                  if (static_cast<unsigned char>(record[0]) <= 32) return;
                  if (mayHold(filterHash(record))) candidates_.push_back({i, hashName12(record)});
                });
}

void RunNames::mergeCandidate(char* slots, size_t slotCount) {
  const auto at = reinterpret_cast<uintptr_t>(slots),
             base = reinterpret_cast<uintptr_t>(aheadBase_);
  size_t i = at >= base ? (at - base) / kRecordSize : SIZE_MAX;
  if (i >= aheadCount_) {  // not among the records announced
    recordsAhead(slots, slotCount, slotMarkers_);
    i = 0;
  }
  while (nextCandidate_ < candidates_.size() && candidates_[nextCandidate_].index < i)
    ++nextCandidate_;
  if (nextCandidate_ == candidates_.size() || candidates_[nextCandidate_].index != i) return;
  if (nextCandidate_ + kAhead < candidates_.size()) {
    const uint64_t ahead = candidates_[nextCandidate_ + kAhead].hash;
    const Partition& p = parts_[static_cast<size_t>(partitionOf(ahead, partitions()))];
    __builtin_prefetch(&p.index[ahead & (p.index.size() - 1)]);
  }
  const uint64_t hash = candidates_[nextCandidate_++].hash;
  const bool isLong = slotMarkers_ && slotCount > 1;
  const NameProbe name = isLong ? NameProbe{nullptr, recordName(slots, slotCount, true, longName_)}
                                : NameProbe{slots, {}};
  RunEntry* e = find(name, hash);
  if (e == nullptr || e->record[46] != 0) return;
  e->record[46] = 1;
  char* record = slots;
  if (e->uploaded()) {
    std::memcpy(record + 12, e->record + 12, kRecordSize - 12);
  } else {
    // Downloads only: the stored uploader and upload date stay, counts add.
    writeInt32(record + 39, addDownloads(readInt32(record + 39), readInt32(e->record + 39)));
    writeInt16(record + 43, readInt16(e->record + 43));
  }
  std::memset(record + 45, 0, 3);
}

void RunNames::appendNew(int classIndex, std::string& out) {
  const std::vector<RunEntry*>& list = newByClass_[static_cast<size_t>(classIndex)];
  // A long entry's partition owns its name: the entries point into their
  // partitions' pages, each of which is one partition's.
  for (size_t n = 0; n < list.size(); ++n) {
    if (n + kAhead < list.size()) __builtin_prefetch(list[n + kAhead]);
    const RunEntry& e = *list[n];
    if (e.record[46] != 0) continue;
    const size_t at = out.size();
    if (!e.longName()) {
      out.append(e.record, kRecordSize);
      std::memset(out.data() + at + 45, 0, 3);
      continue;
    }
    const std::string& names =
        parts_[static_cast<size_t>(partitionOf(e.hash, partitions()))].longNames;
    TransferRecord r;
    r.fileName = std::string(e.nameIn(names));
    out += r.serialize();
    std::memcpy(out.data() + at + 12, e.record + 12, kRecordSize - 12 - 3);
  }
}

}  // namespace korva::manager
