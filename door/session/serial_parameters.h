// How the door reaches the caller's line: FOSSIL or direct access, flow
// control, port number or UART base address and interrupt line, from the
// host's configuration and the PCB variable's switches.
#pragma once

#include <string>

#include "door/session/session.h"

namespace korva::door {

// Sets fossilMode, flowControl, portArgument and irqArgument; a local
// session gets no port and the local display on. `pcbValue` is PCB as set.
void selectSerialParameters(Session& s, const std::string& pcbValue);

}  // namespace korva::door
