#include "manager/top_list_table.h"

#include <algorithm>
#include <cstring>

#include "common/dates.h"
#include "common/display_codes.h"
#include "common/file_spec_match.h"
#include "common/little_endian.h"
#include "common/record_slots.h"
#include "common/safe_text.h"
#include "common/text_ops.h"

namespace korva::manager {
namespace {

struct Macro {
  const char* name;
  size_t tokenLength;
};
constexpr Macro kMacros[] = {
    {"@FILENAME", 12}, {"@DL", 6}, {"@WHOUP", 9}, {"@UPDT", 8}, {"@DNDT", 8}};

std::string fixedWidth(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

std::string topListDate(int16_t day) { return day == 0 ? "Unavail." : shortDate(day); }

std::string valueOf(int macro, const TopSlot& slot, const std::string& unknownUploaderText) {
  bool empty = slot.downloadCount < 1;
  switch (macro) {
    case 0:
      return printableText(fixedWidth(slot.fileName, std::max<size_t>(12, slot.fileName.size())));
    case 1: {
      if (empty) return std::string(6, ' ');
      std::string n = intToText(slot.downloadCount);
      return n.size() >= 6 ? n : std::string(6 - n.size(), ' ') + n;
    }
    case 2:
      if (empty) return std::string(25, ' ');
      if (!trim(slot.uploaderName).empty()) return printableText(slot.uploaderName);
      if (unknownUploaderText.empty() || unknownUploaderText == "NONE")
        return fixedWidth("Unavailable", 25);
      return fixedWidth(printableText(unknownUploaderText.substr(0, 25)), 25);
    case 3:
      return empty ? std::string(8, ' ') : topListDate(slot.uploadDate);
    default:
      return empty ? std::string(8, ' ') : topListDate(slot.lastDownloadDate);
  }
}

}  // namespace

void TopTable::offer(const char* slots, size_t slotCount, bool slotMarkers, int32_t minimum,
                     const std::vector<std::string>& blockPatterns) {
  const char* record = slots;
  int32_t count = readInt32(record + 39);
  // Cheap tests first: most records are below the last place.
  if (count < minimum || count <= slots_.back().downloadCount) return;
  if (slotMarkers && isContinuationSlot(slots)) return;
  std::string longName;
  const std::string name(recordName(slots, slotCount, slotMarkers, longName));
  const std::string matched = trimLeft(name);
  for (const std::string& pattern : blockPatterns)
    if (matchFileSpec(pattern, matched)) return;
  auto at = std::find_if(slots_.begin(), slots_.end(),
                         [count](const TopSlot& s) { return s.downloadCount < count; });
  if (at == slots_.end()) return;
  std::move_backward(at, slots_.end() - 1, slots_.end());
  at->fileName = name;
  at->uploaderName.assign(record + 12, 25);
  at->uploadDate = readInt16(record + 37);
  at->downloadCount = count;
  at->lastDownloadDate = readInt16(record + 43);
}

int64_t TopTable::offerAll(std::string_view records, bool slotMarkers, int32_t minimum,
                           const std::vector<std::string>& blockPatterns) {
  // A record takes a place only with a count above this: nearly none does
  // once the table is full, so the loop mostly reads counts.
  int32_t below = std::max(minimum - 1, slots_.back().downloadCount);
  if (!slotMarkers) {
    for (size_t at = 0; at + 48 <= records.size(); at += 48) {
      if (readInt32(records.data() + at + 39) <= below) continue;
      offer(records.data() + at, 1, false, minimum, blockPatterns);
      below = std::max(minimum - 1, slots_.back().downloadCount);
    }
    return static_cast<int64_t>(records.size() / kRecordSize);
  }
  int64_t count = 0;
  forEachRecord(records, true, [&](const char* slots, size_t n, size_t) {
    ++count;
    if (readInt32(slots + 39) <= below) return;
    offer(slots, n, true, minimum, blockPatterns);
    below = std::max(minimum - 1, slots_.back().downloadCount);
  });
  return count;
}

void TopTable::merge(const TopTable& later) {
  for (const TopSlot& slot : later.slots_) {
    if (slot.downloadCount <= slots_.back().downloadCount) return;  // the rest rank lower
    auto at = std::find_if(slots_.begin(), slots_.end(),
                           [&](const TopSlot& s) { return s.downloadCount < slot.downloadCount; });
    std::move_backward(at, slots_.end() - 1, slots_.end());
    *at = slot;
  }
}

void TopTable::dropBelow(int32_t minimum) {
  for (TopSlot& slot : slots_)
    if (slot.downloadCount < minimum) slot = TopSlot{};
}

std::string expandTopLine(std::string line, const TopTable& table,
                          const std::string& unknownUploaderText) {
  if (line.find('@') == std::string::npos) return line;
  // Which bytes of the line came from the template (' ') and which from a
  // value put in ('v'): a macro name is only a macro where all of it is the
  // template's, so a file named "@DL.ZIP" stays "@DL.ZIP".
  std::string fromValue(line.size(), ' ');
  for (int m = 0; m < 5; ++m) {
    const std::string name = kMacros[m].name;
    size_t width = name.size();  // before any token: the name alone goes
    std::string value;
    size_t from = 0;
    for (size_t at; (at = line.find(name, from)) != std::string::npos;) {
      if (fromValue.find('v', at) < at + name.size()) {
        from = at + 1;
        continue;
      }
      std::string digits = line.substr(at + name.size(), 2);
      bool numeric = digits.size() == 2 && std::isdigit(static_cast<unsigned char>(digits[0])) &&
                     std::isdigit(static_cast<unsigned char>(digits[1]));
      int place = numeric ? decimalValue(digits) : 0;
      if (place >= 1 && place <= kTopPlaces) {
        width = kMacros[m].tokenLength;
        value = valueOf(m, table.at(place), unknownUploaderText);
      }
      line.replace(at, width, value);
      fromValue.replace(at, width, std::string(value.size(), 'v'));
      from = at + std::max<size_t>(1, value.size());
    }
  }
  // The door shows TOPDL as a display file: a value's "@" that would start
  // one of its codes becomes "?", so that a caller named "@CLS@ NASTY" or a
  // file named "@X4F.ZIP" clears, pauses or recolours nobody's screen.
  for (size_t at = line.find('@'); at != std::string::npos; at = line.find('@', at + 1)) {
    if (fromValue[at] == 'v' && startsDisplayCode(std::string_view(line).substr(at))) {
      line[at] = '?';
    }
  }
  return line;
}

}  // namespace korva::manager
