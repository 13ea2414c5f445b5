// What kvdbm answers to the Linux-style requests beside its DOS switches:
// --help and --version, printed on standard output before anything else runs.
#pragma once

#include <string>

#include "manager/switches.h"
#include "platform/program_directory.h"

namespace korva::manager {

// The text to print for a request (kNone: none); the help names the board
// directory `directory` that this run would work in.
std::string programInfoText(InfoRequest request, const platform::ProgramDirectory& directory);

}  // namespace korva::manager
