// What a requested file name must look like before anything is looked up.
#pragma once

#include <string>
#include <vector>

namespace korva::door {

// True when the name names one file and nothing else: a name is never a
// path, a pattern or a device. Refused are control bytes (below 32, and
// 127), which would reach a screen or a file; "/", "\" and ":", which would
// make it a path (and lead it out of the download path it is looked up
// in); the names "." and ".."; "*" and "?", the wildcards of the door's
// search of a download area and of the host; and DOS's device names as the
// part before the first dot, in any case (CON.TXT), which a DOS host would
// open as the device. Any other byte, blanks and several dots included, and
// any length are a name's: a Linux download area holds them.
bool validateFileName(const std::string& name);
// True when a pattern of the block list matches the name (first match wins).
bool isBlockedName(const std::vector<std::string>& blockedNames, const std::string& name);
// A name without "." gets the default extension, which is given a leading
// "." when the host's configuration wrote it without one, and is added in
// small letters to a name that has small letters and no capitals (game
// becomes game.zip), so that the disk's name in the case the caller typed
// is found before another case of it. A name with a dot, even a trailing
// one (README.), stays as it is.
std::string withDefaultExtension(const std::string& name, const std::string& defaultExtension);
// The name without its dot when that dot is its only one and its last
// character (README. is README): the form looked up and shown.
std::string dotlessName(const std::string& name);

}  // namespace korva::door
