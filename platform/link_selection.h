// Which transport carries the caller, chosen by switches that may stand in
// the command tail or in the PCB variable (either, in any case):
//   /SOCKET:n  the inherited socket descriptor n
//   /STDIO     standard input and output
//   /TELNET    the chosen stream is a raw telnet connection
//   /UTF8      the caller's terminal speaks UTF-8 instead of CP437
// Without /SOCKET: or /STDIO the COM port handed to openPort decides: 0 is
// standard input and output, COMn a serial device (see link_serial.h).
#pragma once

#include <string>

namespace korva::platform {

struct LinkSelection {
  enum class Transport { kComPort, kStdio, kSocket };
  Transport transport = Transport::kComPort;
  int socketDescriptor = -1;  // for kSocket
  bool telnet = false;
  bool utf8 = false;
};

// A /SOCKET: without a descriptor number is ignored; /SOCKET:n wins over
// /STDIO, and the command tail over the PCB variable.
LinkSelection selectLink(const std::string& commandTail, const std::string& pcbValue);

}  // namespace korva::platform
