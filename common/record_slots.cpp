/*
 * Decides which names fit one slot, and follows slot markers to rebuild long names and count whole
 * records.
 */
#include "common/record_slots.h"

#include <algorithm>

namespace korva {

bool fitsShortRecord(std::string_view name) {
  if (name.empty() || name.size() > kShortNameWidth) return false;
  if (name.front() == ' ' || name.back() == ' ') return false;
  for (char c : name) {
    // Unsigned, so that bytes from 128 up are not taken for control bytes.
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) return false;
  }
  return true;
}

std::string_view recordName(const char* slots, size_t slotCount, bool slotMarkers,
                            std::string& buffer) {
  if (!slotMarkers || !isLeadSlot(slots)) {
    size_t n = kShortNameWidth;
    while (n > 0 && (slots[n - 1] == ' ' || slots[n - 1] == '\0')) --n;
    return std::string_view(slots, n);
  }
  const size_t length = static_cast<unsigned char>(slots[2]);
  buffer.clear();
  // A 50-byte name takes 46 bytes from slot 1 and 4 from slot 2.
  for (size_t s = 1; s < slotCount && buffer.size() < length; ++s)
    buffer.append(slots + s * kRecordSize + 2, std::min(kNameBytesPerSlot, length - buffer.size()));
  return buffer;
}

size_t wholeRecordSlots(std::string_view block, bool slotMarkers) {
  const size_t slots = block.size() / kRecordSize;
  if (!slotMarkers) return slots;
  size_t at = 0;
  while (at < slots) {
    const size_t n = recordSlots(block.data() + at * kRecordSize, true);
    // With 2 slots left, the lead of a 50-byte name needs 3, so the count stops before it.
    if (n > slots - at) break;
    at += n;
  }
  return at;
}

}  // namespace korva
