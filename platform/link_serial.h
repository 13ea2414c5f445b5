// Serial lines. COM n is the device named by the setting KORVA_COMn (for
// example KORVA_COM1=/dev/ttyUSB0), else /dev/ttyS(n-1): COM1 is /dev/ttyS0.
// A port given as a UART base address is the COM port of that address
// (3F8h COM1, 2F8h COM2, 3E8h COM3, 2E8h COM4).
#pragma once

#include <functional>
#include <string>

namespace korva::platform {

// The device of `port`; empty when the port names none. `env` reads a
// setting, empty when unset.
std::string comDevicePath(int port, const std::function<std::string(const std::string&)>& env);

}  // namespace korva::platform
