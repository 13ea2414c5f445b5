// The DOS 8.3 wildcard match used for BLOCK.DAT and the host's file-security
// patterns, in both programs.
#pragma once

#include <string>

namespace korva {

// True when the 8.3 name matches the 8.3 pattern the way DOS matches them:
// both are expanded to 8 base positions, "." and 3 extension positions, each
// part padded with one NUL and then blanks. "*" fills the rest of its part,
// "?" matches any character but that NUL, letters compare without case.
// An empty pattern or name matches nothing.
bool matchFileSpec(const std::string& pattern, const std::string& name);

}  // namespace korva
