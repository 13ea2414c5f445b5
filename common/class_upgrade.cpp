/*
 * Gathers the short records of class '[' whose names begin with a lower-case letter into one group
 * a name, then gives each group to the first record of that name offered from its letter's class.
 * scan fills the groups, the hash index and the filter, so it must run before offer, which reaches
 * take only for names that pass the filter. leftFor is right only once the class's stored records
 * have all been offered.
 */
#include "common/class_upgrade.h"

#include <algorithm>
#include <cstring>

#include "common/file_services.h"
#include "common/little_endian.h"
#include "common/record_blocks.h"
#include "common/record_slots.h"

namespace korva {
// Bytes 12 to 38 move as one, so the upload date at 37 stays with the fields before it. On equal
// dates `into` keeps its own.
void mergeRecordValues(char* into, const char* from) {
  if (readInt16(from + 37) > readInt16(into + 37)) std::memcpy(into + 12, from + 12, 27);
  writeInt32(into + 39, addDownloads(readInt32(into + 39), readInt32(from + 39)));
  writeInt16(into + 43, std::max(readInt16(into + 43), readInt16(from + 43)));
  std::memset(into + 45, 0, 3);
}

int64_t ClassUpgrade::find(const Key& key, uint64_t hash) const {
  if (index_.empty()) return -1;
  const size_t mask = index_.size() - 1;
  // The table is at most half full, so the probe meets a 0 and ends.
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    if (index_[i] == 0) return -1;
    if (groups_[index_[i] - 1].key == key) return index_[i] - 1;
  }
}

// Sizes are powers of two so that a mask can pick the place: 9 groups need 18 places and get 32,
// and their 144 filter bits get 4 words.
void ClassUpgrade::buildIndex() {
  size_t size = 16;
  while (size < 2 * groups_.size()) size *= 2;
  index_.assign(size, 0);
  size_t words = 1;
  while (words * 64 < 16 * groups_.size()) words *= 2;
  filter_.assign(words, 0);
  for (size_t g = 0; g < groups_.size(); ++g) {
    const uint64_t hash = groups_[g].key.hash();
    size_t i = hash & (size - 1);
    while (index_[i] != 0) i = (i + 1) & (size - 1);
    index_[i] = static_cast<uint32_t>(g + 1);
    filter_[(hash >> 40) & (words - 1)] |= Key::filterBits(hash);
  }
}

int ClassUpgrade::scan(FileServices& files, int handle, const DatabaseHeader& header,
                       int64_t slots) {
  const int64_t from = std::clamp<int64_t>(header.classEnd[kClassCount - 2], 0, slots);
  std::string block;
  int64_t start = 0;
  for (int64_t at = from; at < slots; at += kRecordBlock) {
    const int64_t end = std::min(slots, at + kRecordBlock);
    if (const int error = readRecordsBeginningIn(files, handle, header.slotMarkers(), at, end,
                                                 slots, block, &start);
        error != 0)
      return error;
    forEachRecord(block, header.slotMarkers(), [&](const char* slot, size_t n, size_t) {
      // A slot whose byte 1 reads as a marker in a file without them is no
      // record a rewrite keeps (database_rewrite.h).
      if (n != 1 || slot[1] == kLeadSlot || slot[1] == kContinuationSlot || !moves(slot)) return;
      const Key key = Key::of(slot);
      const uint64_t hash = key.hash();
      if (const int64_t g = find(key, hash); g >= 0) {
        mergeRecordValues(groups_[static_cast<size_t>(g)].record, slot);
        return;
      }
      Group group;
      std::memcpy(group.record, slot, kRecordSize);
      group.key = key;
      const int k = classOf(std::string_view(slot, 1));
      byClass_[k].push_back(static_cast<uint32_t>(groups_.size()));
      groups_.push_back(group);
      if (groups_.size() * 2 > index_.size()) {
        buildIndex();
      } else {
        size_t i = hash & (index_.size() - 1);
        while (index_[i] != 0) i = (i + 1) & (index_.size() - 1);
        index_[i] = static_cast<uint32_t>(groups_.size());
      }
    });
  }
  // Groups added since the last rebuild are in the index but not in the filter; without this,
  // offer would turn their names away.
  if (!groups_.empty()) buildIndex();
  return 0;
}

void ClassUpgrade::take(char* slot, const Key& key, uint64_t hash) {
  const int64_t g = find(key, hash);
  if (g < 0) return;
  Group& group = groups_[static_cast<size_t>(g)];
  if (group.taken) return;
  // A second record of the name must not add the same counts again, and leftFor skips the group.
  group.taken = true;
  mergeRecordValues(slot, group.record);
}

std::string ClassUpgrade::leftFor(int classIndex) const {
  std::string out;
  for (uint32_t g : byClass_[classIndex])
    if (!groups_[g].taken) out.append(groups_[g].record, kRecordSize);
  return out;
}

}  // namespace korva
