// What a requested file name must look like before anything is looked up.
#pragma once

#include <string>
#include <vector>

namespace korva::door {

// True when the (upper-case) name is a plain DOS file name that names no
// device and reaches no other directory. Characters DOS refuses in file
// names are refused: control characters, the blank, and " * + , / : ; < = >
// ? [ \ ] | and DEL. A name that passes may be typed into the host's
// command line (PCBSTUFF.KBD) and written into a comma-separated log line.
bool validateFileName(const std::string& name);
// True when a pattern of the block list matches the name (first match wins).
bool isBlockedName(const std::vector<std::string>& blockedNames, const std::string& name);
// A name without "." gets the default extension, which is given a leading
// "." when the host's configuration wrote it without one. A name with a dot,
// even a trailing one, stays as it is.
std::string withDefaultExtension(const std::string& name, const std::string& defaultExtension);
// The name without its dot when that dot is its only one and its last
// character (README. is README): the form looked up and shown.
std::string dotlessName(const std::string& name);

}  // namespace korva::door
