// KORVA.CNF of any length and content, as both programs and the sysop's
// text tool read it; the first two bytes are a conference number to test
// against the record's lists.
#include <cstdint>
#include <string>

#include "common/config_fields.h"
#include "common/config_record.h"
#include "door/session/config_values.h"
#include "fuzz_input.h"
#include "tools/kvconf/config_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korva::fuzz::FuzzInput in(data, size);
  const int conference = in.byte() | in.byte() << 8;
  const std::string bytes = in.rest();

  const korva::ConfigRecord record = korva::parseConfigRecord(bytes);
  for (const std::string* list : {&record.hiddenUploaderConferences, &record.purgeSkipConferences})
    korva::inConferenceList(*list, conference);

  korva::door::readDoorConfig(bytes, conference, conference & 1);

  // The text form names every field, so reading it back over the same file
  // changes nothing, when every number of the file is one the programs
  // take; a file that holds another is refused, never written. (No file at
  // all is a new one, which starts from a usual board's settings.)
  if (bytes.empty()) return 0;
  bool inRange = true;
  for (const korva::ConfigField& f : korva::configFields()) {
    if (f.kind == korva::ConfigField::kText) continue;
    const long value =
        f.kind == korva::ConfigField::kInt16 ? record.*f.int16Member : record.*f.byteMember;
    inRange = inRange && value >= f.low && value <= f.high;
  }
  std::string back, error;
  const bool taken =
      korva::kvconf::textToConfig(korva::kvconf::configToText(bytes), bytes, back, error);
  if (taken != inRange) __builtin_trap();
  if (!taken) return 0;
  std::string padded = bytes;
  if (padded.size() < back.size()) padded.resize(back.size(), '\0');
  if (back != padded) __builtin_trap();
  return 0;
}
