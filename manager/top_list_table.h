// The top-downloads table of /TOP and the expansion of the sysop's template
// TOPTMP into TOPDL.
//
// Template tokens: a macro name, two digits giving a place 01..50 and one
// closing character, replaced by a field of fixed width:
//   @FILENAME (12 characters) file name, 12 (a longer name whole: a name
//             cut to the column could look like another file's)
//   @DL       (6)  download count right-aligned in 6
//   @WHOUP    (9)  uploader, 25
//   @UPDT     (8)  upload date MM-DD-YY
//   @DNDT     (8)  last download date MM-DD-YY
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/blocked_names.h"

namespace korva::manager {

constexpr int kTopPlaces = 50;

struct TopSlot {
  std::string fileName;  // the whole name, as stored
  std::string uploaderName = std::string(25, ' ');
  int16_t uploadDate = 0;
  int32_t downloadCount = 0;
  int16_t lastDownloadDate = 0;
};

class TopTable {
 public:
  // Offers a record of KORVA.DAT (its `slotCount` slots; slot markers read
  // when `slotMarkers`). One with at least `minimum` downloads and a name no
  // pattern of BLOCK.DAT matches takes the first place whose count is lower
  // than its own, so a tie goes to the record offered first; the last place
  // drops out.
  void offer(const char* slots, size_t slotCount, bool slotMarkers, int32_t minimum,
             const std::vector<std::string>& blockPatterns);
  // The same for each record of `records` (whole records) in turn; returns
  // how many records there were.
  int64_t offerAll(std::string_view records, bool slotMarkers, int32_t minimum,
                   const std::vector<std::string>& blockPatterns);
  // The places of a table that was offered the records after this one's,
  // offered in their order: the table both sets of records would have made.
  void merge(const TopTable& later);
  // Empties the places whose count is below `minimum`. Offers with a minimum
  // of 1 and then this leave the table that offers with `minimum` leave: a
  // record that qualifies ranks above every one that does not.
  void dropBelow(int32_t minimum);
  // Place 1..50.
  const TopSlot& at(int place) const { return slots_[place - 1]; }

 private:
  std::array<TopSlot, kTopPlaces> slots_{};
};

// One template line with its tokens replaced, macro by macro in the order
// above. A token whose place is not 01..50 repeats the previous token of its
// macro on the line (its width and value) or, as the first of its macro,
// loses the macro name. A value put in is plain text: no later macro is
// looked for in it, so a file named "@DL.ZIP" shows as "@DL.ZIP" and an
// uploader named like a token changes nothing. Names and uploaders come from
// the log: control bytes in them are shown as "?", and so is the "@" of a
// value that would start a code of the door's display files ("@X", "@CLS@",
// "@MORE@", its value macros), since the door shows TOPDL as one.
std::string expandTopLine(std::string line, const TopTable& table,
                          const std::string& unknownUploaderText);

}  // namespace korva::manager
