// What kvdbm answers to the Linux-style requests beside its DOS switches:
// --help and --version, printed on standard output before anything else runs.
#pragma once

#include <string>

#include "manager/switches.h"

namespace korva::manager {

// The text to print for a request (kNone: none).
std::string programInfoText(InfoRequest request);

}  // namespace korva::manager
