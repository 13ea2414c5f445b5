// The wildcard match used for BLOCK.DAT and the host's file-security
// patterns, in both programs.
#pragma once

#include <string>

namespace korva {

// True when the name matches the pattern. Letters compare without case;
// "?" stands for one character, "*" for any run of them. A NUL ends either
// text; an empty pattern or name matches nothing.
//
// An 8.3 name against an 8.3 pattern (at most one ".", at most 8 characters
// before it and 3 after) matches the way DOS matches them, as it always
// did: both are expanded to 8 base positions, "." and 3 extension
// positions, each part padded with one NUL and then blanks; "*" fills the
// rest of its part (what follows it in that part is passed over), "?"
// matches any character but that NUL.
//
// Any other pair (a long name, a name of several dots, a long pattern) is
// matched whole, so no name is taken for another that it only begins like:
// "*" may span dots, and the pattern's dots must stand where the name has
// dots. As in DOS, a pattern without a dot matches only names without one
// (ABC* does not match ABC.TAR.GZ), and a pattern whose part after its last
// dot can match nothing also matches the name without that part (SECRET.*
// matches SECRET, *.* every name). A single trailing dot of a name is no
// extension (README. is README). So *.ZIP matches "My Files.zip", *.GZ and
// *.TAR.GZ match linux-6.1.tar.gz, and LINUX-6.* matches it too.
bool matchFileSpec(const std::string& pattern, const std::string& name);

}  // namespace korva
