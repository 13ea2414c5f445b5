// /TOP's inputs: BLOCK.DAT, the records of KORVA.DAT that fill the table, and
// the sysop's template TOPTMP, whose tokens are replaced line by line.
#include <cstdint>
#include <string>

#include "common/record_slots.h"
#include "fuzz_input.h"
#include "manager/top_list_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korva::fuzz::FuzzInput in(data, size);
  const uint8_t choice = in.byte();
  const int32_t minimum = choice & 0x7F;
  const bool markers = (choice & 0x80) != 0;  // the records of a file of formatVersion 220
  const std::string unknownUploader = in.text(40);
  const std::vector<std::string> block = korva::parseBlockPatterns(in.part());
  if (block.size() > 100) __builtin_trap();
  const std::string records = in.part();
  const std::string layout = in.rest();

  korva::manager::TopTable table;
  korva::forEachRecord(records, markers, [&](const char* slots, size_t n, size_t) {
    table.offer(slots, n, markers, minimum, block);
  });
  for (int place = 2; place <= korva::manager::kTopPlaces; ++place)
    if (table.at(place).downloadCount > table.at(place - 1).downloadCount) __builtin_trap();

  size_t start = 0;
  while (start <= layout.size()) {
    size_t end = layout.find('\r', start);
    if (end == std::string::npos) end = layout.size();
    const std::string line = layout.substr(start, end - start);
    // No value is searched again, so a line grows by a bounded factor: a
    // file name of 255 bytes for a token of 12 at most.
    if (korva::manager::expandTopLine(line, table, unknownUploader).size() > 22 * line.size() + 256)
      __builtin_trap();
    start = end + 1;
  }
  return 0;
}
