// Names in a download directory that are the host's own, never a caller's
// file: those that start with "." (icy_board keeps each area's file base
// in its ".icy" folder; DOS names never start so).
#pragma once

#include <string_view>

namespace korva {

inline bool isHostOwnName(std::string_view name) { return !name.empty() && name[0] == '.'; }

}  // namespace korva
