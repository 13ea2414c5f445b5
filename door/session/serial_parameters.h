// How the door reaches the caller's line: FOSSIL or direct access, flow
// control, port number or UART base address and interrupt line, from the
// host's configuration and the PCB variable's switches.
#pragma once

#include <cstdint>
#include <string>

#include "door/session/host_files.h"

namespace korva::door {

// The link's flow control: none, or RTS/CTS.
constexpr int kNoFlowControl = 0;
constexpr int kHardwareFlowControl = 2;

struct SerialParameters {
  bool fossil = false;
  int flowControl = kNoFlowControl;
  int32_t port = 0;  // the COM port, or the UART's base address from COM3 up
  int32_t irq = 0;
};

// `pcbValue` is PCB as set. A local session gets no port.
SerialParameters selectSerialParameters(const HostConfig& host, int comPort, bool localSession,
                                        const std::string& pcbValue);

}  // namespace korva::door
