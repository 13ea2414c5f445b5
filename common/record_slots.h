// The slots of KORVA.DAT (the layout: transfer_database.h): which slots
// make one record, and the name a record holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/transfer_database.h"

namespace korva {

constexpr char kLeadSlot = 0x01;
constexpr char kContinuationSlot = 0x02;
constexpr size_t kNameBytesPerSlot = 46;
constexpr size_t kLongestName = 255;
constexpr size_t kShortNameWidth = 12;
// The slots of the longest record: a lead and six continuations.
constexpr size_t kMostRecordSlots = 1 + (kLongestName + kNameBytesPerSlot - 1) / kNameBytesPerSlot;

inline size_t continuationSlots(size_t nameLength) {
  return (nameLength + kNameBytesPerSlot - 1) / kNameBytesPerSlot;
}

// Byte 1 of a slot, in a file whose slots carry markers.
inline bool isLeadSlot(const char* slot) { return slot[1] == kLeadSlot; }
inline bool isContinuationSlot(const char* slot) { return slot[1] == kContinuationSlot; }

// The slots of the record that starts at `slot`: a lead's run, else one.
inline size_t recordSlots(const char* slot, bool slotMarkers) {
  return slotMarkers && isLeadSlot(slot)
             ? 1 + continuationSlots(static_cast<unsigned char>(slot[2]))
             : 1;
}

// Whether the name is stored in one slot: 1 to 12 bytes, no blank at either
// end, no control byte (below 32, or 127).
bool fitsShortRecord(std::string_view name);

// The class character of class k: '@', 'A'..'Z' or '['.
inline char classCharacter(int classIndex) { return static_cast<char>('@' + classIndex); }

// The name the record of `slotCount` slots at `slots` holds: a short
// record's field without its padding (blanks and NULs on the right), a long
// record's L bytes (as many as its slots hold when the run is cut short). A
// long name is put together in `buffer`.
std::string_view recordName(const char* slots, size_t slotCount, bool slotMarkers,
                            std::string& buffer);

// Calls each(slots, count, at) for every record of a block of whole records
// (`at` counting slots from the block's start); a lead whose run the block
// cuts short is given with the slots there are.
template <class Each>
void forEachRecord(std::string_view block, bool slotMarkers, Each&& each) {
  const size_t slots = block.size() / kRecordSize;
  for (size_t at = 0; at < slots;) {
    const char* slot = block.data() + at * kRecordSize;
    size_t n = recordSlots(slot, slotMarkers);
    if (n > slots - at) n = slots - at;
    each(slot, n, at);
    at += n;
  }
}

// How many slots at the start of `block` (whole slots, starting at a
// record) make whole records: the rest begins a record that goes on past it.
size_t wholeRecordSlots(std::string_view block, bool slotMarkers);

}  // namespace korva
