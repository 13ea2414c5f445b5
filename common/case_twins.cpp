#include "common/case_twins.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <unordered_map>

#include "common/class_upgrade.h"
#include "common/file_services.h"
#include "common/little_endian.h"
#include "common/record_blocks.h"
#include "common/record_slots.h"

namespace korva {
namespace {

struct KeyHash {
  size_t operator()(const ShortNameKey& key) const { return static_cast<size_t>(key.hash()); }
};

// The records of one noted name in a class of the new file.
struct Group {
  char record[kRecordSize];  // the first, the others merged in
  int64_t first = -1;        // its slot
  int64_t members = 0;
};

// The groups of one class behind a filter of two bits a name in one word:
// most records of the class are no noted one's.
class ClassGroups {
 public:
  explicit ClassGroups(const std::vector<ShortNameKey>& keys) {
    size_t words = 1;
    while (words * 64 < 16 * keys.size()) words *= 2;
    filter_.assign(words, 0);
    for (const ShortNameKey& key : keys) {
      const uint64_t hash = key.hash();
      filter_[(hash >> 40) & (words - 1)] |= ShortNameKey::filterBits(hash);
      groups_.emplace(key, Group{});
    }
  }
  // The group of a short record's name, or null.
  Group* find(const char* slot) {
    const ShortNameKey key = ShortNameKey::of(slot);
    const uint64_t hash = key.hash();
    const uint64_t bits = ShortNameKey::filterBits(hash);
    if ((filter_[(hash >> 40) & (filter_.size() - 1)] & bits) != bits) return nullptr;
    const auto it = groups_.find(key);
    return it == groups_.end() ? nullptr : &it->second;
  }
  // Keeps the groups of two records or more; false when none is left.
  bool keepTwins() {
    for (auto it = groups_.begin(); it != groups_.end();)
      it = it->second.members > 1 ? std::next(it) : groups_.erase(it);
    return !groups_.empty();
  }
  int64_t firstSlot() const {
    int64_t first = INT64_MAX;
    for (const auto& [key, group] : groups_) first = std::min(first, group.first);
    return first;
  }

 private:
  std::vector<uint64_t> filter_;
  std::unordered_map<ShortNameKey, Group, KeyHash> groups_;
};

bool isShortRecord(const char* slot, size_t n) { return n == 1 && !isContinuationSlot(slot); }

// Calls each(slot, n, index) for every record that begins in slots
// [from, end) of the work file of `slots` slots, and then done() after each
// block of them. False when a read or done() failed.
template <class Each, class Done>
bool eachRecord(FileServices& files, int work, int64_t from, int64_t end, int64_t slots,
                std::string& block, Each&& each, Done&& done) {
  for (int64_t at = from; at < end;) {
    int64_t start = 0;
    const int64_t to = std::min(end, at + kRecordBlock);
    if (readRecordsBeginningIn(files, work, true, at, to, slots, block, &start) != 0) return false;
    int64_t next = to;
    forEachRecord(block, true, [&](const char* slot, size_t n, size_t i) {
      const int64_t index = start + static_cast<int64_t>(i);
      if (index >= to) return;
      each(slot, n, index);
      next = index + static_cast<int64_t>(n);
    });
    if (!done()) return false;
    at = std::max(to, next);
  }
  return true;
}

}  // namespace

bool CaseTwins::any() const {
  return std::any_of(noted_.begin(), noted_.end(), [](bool noted) { return noted; });
}

int64_t CaseTwins::merge(FileServices& files, int work, std::array<int32_t, kClassCount>& classEnd,
                         int16_t storedLastTransfer) {
  const int64_t slots = classEnd[kClassCount - 1];
  std::string block;
  // Class by class (the memory is one class's): the names of its records
  // that may be twins, then the records of those names.
  std::vector<std::optional<ClassGroups>> byClass(kClassCount);
  int64_t from = slots;
  for (int k = 0; k < kClassCount; ++k) {
    if (!noted_[static_cast<size_t>(k)]) continue;
    const int64_t start = k == 0 ? 0 : classEnd[k - 1];
    std::vector<ShortNameKey> keys;
    if (!eachRecord(
            files, work, start, classEnd[k], slots, block,
            [&](const char* slot, size_t n, int64_t) {
              if (isShortRecord(slot, n) && mayBeTwin(slot)) keys.push_back(ShortNameKey::of(slot));
            },
            [] { return true; }))
      return -1;
    ClassGroups& groups = byClass[static_cast<size_t>(k)].emplace(keys);
    keys = {};
    const bool read = eachRecord(
        files, work, start, classEnd[k], slots, block,
        [&](const char* slot, size_t n, int64_t index) {
          if (!isShortRecord(slot, n)) return;
          Group* group = groups.find(slot);
          if (group == nullptr) return;
          if (group->members++ == 0) {
            std::memcpy(group->record, slot, kRecordSize);
            group->first = index;
          } else if (readInt16(group->record + 37) <= storedLastTransfer) {
            mergeRecordValues(group->record, slot);
          }
        },
        [] { return true; });
    if (!read) return -1;
    if (groups.keepTwins()) {
      from = std::min(from, groups.firstSlot());
    } else {
      byClass[static_cast<size_t>(k)].reset();
    }
  }
  if (from == slots) return 0;

  // From the first twin on, the records are written again without the later
  // ones, the first holding the values of all. A block is written where the
  // records kept before it end, never past where it was read from.
  std::array<int64_t, kClassCount> dropped{};
  int64_t writeAt = from;
  int k = 0;
  std::string out;
  const bool rewritten = eachRecord(
      files, work, from, slots, slots, block,
      [&](const char* slot, size_t n, int64_t index) {
        while (index >= classEnd[k]) ++k;
        auto& groups = byClass[static_cast<size_t>(k)];
        Group* group = groups && isShortRecord(slot, n) ? groups->find(slot) : nullptr;
        if (group != nullptr && group->first != index) {
          ++dropped[static_cast<size_t>(k)];
          return;
        }
        const size_t at = out.size();
        out.append(slot, n * kRecordSize);
        if (group != nullptr)
          std::memcpy(out.data() + at + 12, group->record + 12, kRecordSize - 12);
      },
      [&] {
        if (out.empty()) return true;
        files.seekFile(work, kHeaderSize + writeAt * kRecordSize);
        if (files.fileError == 0) files.writeBytes(work, out);
        writeAt += static_cast<int64_t>(out.size() / kRecordSize);
        out.clear();
        return files.fileError == 0;
      });
  if (!rewritten) return -1;
  files.truncateFile(work, kHeaderSize + writeAt * kRecordSize);
  if (files.fileError != 0) return -1;
  int64_t left = 0;
  for (int c = 0; c < kClassCount; ++c) {
    left += dropped[static_cast<size_t>(c)];
    classEnd[c] -= static_cast<int32_t>(left);
  }
  return left;
}

}  // namespace korva
