// DOS wildcard matching of directory entries, as find-first/next does it.
#pragma once

#include <string>

namespace korva::platform {

// True when `name` matches `pattern`. Both split at their last "." into a
// name part and an extension part that are matched separately: "*" matches
// the rest of its part, "?" one character or the end of the part, anything
// else itself without regard to case. "*.*" matches every name; "*" only
// names without an extension; "README." names README.
bool dosNameMatches(const std::string& pattern, const std::string& name);
bool hasWildcards(const std::string& pattern);

}  // namespace korva::platform
