// Text the programs print to standard output outside a session (--help,
// --version, kvconf show).
#pragma once

#include <string>

namespace korva {

// Writes `text` to standard output and flushes it; false when not all of it
// arrived (a full disk, /dev/full, a reader that went away), so that the
// program can fail instead of reporting success over a cut-off text.
bool printToStandardOutput(const std::string& text);

}  // namespace korva
