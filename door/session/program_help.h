// What `korva --help` and `korva --version` print on standard output. The
// DOS-style command line is unchanged beside them.
#pragma once

#include <string>

namespace korva::door {

std::string helpText();
std::string versionText();

}  // namespace korva::door
