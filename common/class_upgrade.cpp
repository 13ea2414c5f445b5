#include "common/class_upgrade.h"

#include <algorithm>
#include <cstring>

#include "common/file_name_case.h"
#include "common/file_services.h"
#include "common/little_endian.h"
#include "common/record_blocks.h"
#include "common/record_slots.h"

namespace korva {
namespace {

// Eight bytes folded, each NUL made a blank.
uint64_t keyWord(uint64_t w) {
  constexpr uint64_t kLow = 0x7F7F7F7F7F7F7F7Full, kHigh = 0x8080808080808080ull;
  const uint64_t zero = ~(((w & kLow) + kLow) | w) & kHigh;
  return foldNameWord(w | (zero >> 2));
}

}  // namespace

ClassUpgrade::Key ClassUpgrade::keyOf(const char* slot) {
  uint64_t a;
  uint32_t b;
  std::memcpy(&a, slot, 8);
  std::memcpy(&b, slot + 8, 4);
  return {keyWord(a), static_cast<uint32_t>(keyWord(b))};
}

size_t ClassUpgrade::KeyHash::operator()(const Key& k) const {
  uint64_t h = (k.a ^ (k.b * 0x9E3779B97F4A7C15ull)) * 0xFF51AFD7ED558CCDull;
  return static_cast<size_t>(h ^ (h >> 29));
}

void mergeRecordValues(char* into, const char* from) {
  if (readInt16(from + 37) > readInt16(into + 37)) std::memcpy(into + 12, from + 12, 27);
  writeInt32(into + 39, addDownloads(readInt32(into + 39), readInt32(from + 39)));
  writeInt16(into + 43, std::max(readInt16(into + 43), readInt16(from + 43)));
  std::memset(into + 45, 0, 3);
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
      const int k = classOf(std::string_view(slot, 1));
      const Key key = keyOf(slot);
      auto [it, fresh] = byName_[k].emplace(key, groups_[k].size());
      if (fresh) {
        filter_.set(KeyHash{}(key) & (filter_.size() - 1));
        groups_[k].push_back({std::string(slot, kRecordSize)});
      } else {
        mergeRecordValues(groups_[k][it->second].record.data(), slot);
        ++merged_;
      }
    });
  }
  return 0;
}

void ClassUpgrade::offer(int classIndex, char* slot) {
  const Key key = keyOf(slot);
  if (!filter_.test(KeyHash{}(key) & (filter_.size() - 1))) return;
  const auto it = byName_[classIndex].find(key);
  if (it == byName_[classIndex].end()) return;
  Group& group = groups_[classIndex][it->second];
  if (group.taken) return;
  group.taken = true;
  mergeRecordValues(slot, group.record.data());
  ++merged_;
}

std::string ClassUpgrade::leftFor(int classIndex) const {
  std::string out;
  for (const Group& g : groups_[classIndex])
    if (!g.taken) out += g.record;
  return out;
}

}  // namespace korva
