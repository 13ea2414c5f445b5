// What kvdbm answers to the Linux-style requests beside its DOS switches:
// --help and --version, printed on standard output before anything else runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korva::manager {

// The text to print for the words of the command line: the help for
// "--help", the version for "--version" (the first one given wins); nullopt
// when neither is there and the run goes on as usual.
std::optional<std::string> programInfo(const std::vector<std::string>& words);

}  // namespace korva::manager
