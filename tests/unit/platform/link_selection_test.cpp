/*
 * Checks how the caller's connection is chosen from switches in two strings, and how COM port
 * numbers become device paths. Both are computed from their arguments, so no device or socket is
 * opened.
 */
#include "platform/link_selection.h"

#include <gtest/gtest.h>

#include "platform/link_serial.h"

namespace korva::platform {
namespace {

using T = LinkSelection::Transport;

TEST(LinkSelection, SwitchesFromTailOrPcb) {
  // /SOCKET wins over /STDIO and /COM, and the tail over the second string: 4 beats 9. A /SOCKET
  // without a number is passed over, so a later one still counts; if none is valid, the COM port
  // remains.
  const struct {
    const char* tail;
    const char* pcb;
    T transport;
    int fd;
    bool telnet, utf8;
  } cases[] = {
      {"KORVA.CNF C:\\PCB\\", "", T::kComPort, -1, false, false},
      {"KORVA.CNF NODE /SOCKET:5", "", T::kSocket, 5, false, false},
      {"korva.cnf node /socket:12 /telnet", "", T::kSocket, 12, true, false},
      {"KORVA.CNF NODE", "/COM /SOCKET:7 /UTF8", T::kSocket, 7, false, true},
      {"KORVA.CNF NODE /STDIO", "", T::kStdio, -1, false, false},
      {"KORVA.CNF NODE", "/stdio/telnet", T::kStdio, -1, true, false},
      {"KORVA.CNF NODE /STDIO /SOCKET:3", "", T::kSocket, 3, false, false},
      {"KORVA.CNF NODE /SOCKET:4", "/SOCKET:9", T::kSocket, 4, false, false},
      {"KORVA.CNF NODE /SOCKET: /SOCKET:8", "", T::kSocket, 8, false, false},
      {"KORVA.CNF NODE /SOCKET:X", "", T::kComPort, -1, false, false},
      {"KORVA.CNF NODE /TELNET /UTF8", "", T::kComPort, -1, true, true},
  };
  for (const auto& c : cases) {
    const LinkSelection s = selectLink(c.tail, c.pcb);
    EXPECT_EQ(s.transport, c.transport) << c.tail << " | " << c.pcb;
    EXPECT_EQ(s.socketDescriptor, c.fd) << c.tail << " | " << c.pcb;
    EXPECT_EQ(s.telnet, c.telnet) << c.tail << " | " << c.pcb;
    EXPECT_EQ(s.utf8, c.utf8) << c.tail << " | " << c.pcb;
  }
}

TEST(LinkSerial, ComPortsMapToDevices) {
  // Stands in for the environment, with one variable set; an empty string means unset.
  auto env = [](const std::string& name) {
    return name == "KORVA_COM2" ? std::string("/dev/ttyUSB0") : std::string();
  };
  // A port may be given by number or by I/O address: 2 and 0x2F8 both follow KORVA_COM2. Without a
  // variable, port 4 becomes ttyS3, one lower.
  const struct {
    int port;
    const char* device;
  } cases[] = {
      {1, "/dev/ttyS0"},
      {2, "/dev/ttyUSB0"},
      {4, "/dev/ttyS3"},
      {0x3F8, "/dev/ttyS0"},
      {0x2F8, "/dev/ttyUSB0"},
      {0x3E8, "/dev/ttyS2"},
      {0x2E8, "/dev/ttyS3"},
      {0, ""},
      {-1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(comDevicePath(c.port, env), c.device) << c.port;
}

}  // namespace
}  // namespace korva::platform
