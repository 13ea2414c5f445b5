// Builds the caller link the door talks through.
//
// Start-up reads the selection once, from the command tail and the PCB
// variable, and opens the returned link with openPort as usual; a local
// session never opens it.
#pragma once

#include <memory>

#include "platform/link.h"
#include "platform/link_selection.h"

namespace korva::platform {

std::unique_ptr<Link> makeLink(const LinkSelection& selection);

}  // namespace korva::platform
