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
};

// Fields in the order of their positions.
std::span<const ConfigField> configFields();

// Shortest file that holds every field.
constexpr size_t kConfigRecordSize = 1125;

}  // namespace korva
