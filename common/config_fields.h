// The field table of KORVA.CNF: every field with its 1-based position, width,
// type and meaning. The reader and the kvconf tool both walk this table, so
// the layout is written down once.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "common/config_record.h"

namespace korva {

struct ConfigField {
  enum Kind { kInt16, kByte, kText };
  const char* name;
  int position;  // 1-based
  int width;
  Kind kind;
  int16_t ConfigRecord::*int16Member;
  uint8_t ConfigRecord::*byteMember;
  std::string ConfigRecord::*textMember;
  const char* meaning;
  // The values the programs take for a number (the whole range of its type
  // where every value means something).
  int low = 0;
  int high = 0;
};

// Fields in the order of their positions.
std::span<const ConfigField> configFields();

// Shortest file that holds every field.
constexpr size_t kConfigRecordSize = 1125;

// The format number this version writes; both programs refuse a file of a
// lower one as too old.
constexpr int16_t kConfigFormat = 20;

}  // namespace korva
