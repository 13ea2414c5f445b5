// link_echo PORT [SWITCHES...]: opens the caller link the door would open
// (switches as in the door's command tail, plus the PCB variable) on COM
// PORT (0 = standard I/O), sends "READY <irq>" and then echoes every byte
// the caller sends. Ctrl-E sends a burst of 200000 bytes, Ctrl-D ends. On
// standard error it says how it ended: "closed" or "carrier lost".
// A test tool for the transports, without the rest of the door.
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/link_factory.h"
#include "platform/stop_signals.h"

int main(int argc, char** argv) {
  using namespace korva::platform;
  PosixStopSignals stops(PosixStopSignals::BreakKeys::kReachNothing);  // as the door
  if (argc < 2) {
    std::fprintf(stderr, "usage: link_echo PORT [SWITCHES...]\n");
    return 2;
  }
  std::string tail;
  for (int i = 2; i < argc; ++i) tail += std::string(argv[i]) + " ";
  const char* pcb = std::getenv("PCB");
  auto link = makeLink(selectLink(tail, pcb ? pcb : ""));
  int irq = 0;
  if (!link->openPort(std::atoi(argv[1]), irq, 2, true)) {
    std::fprintf(stderr, "open failed %d\n", irq);
    return 1;
  }
  link->sendText("READY " + std::to_string(irq) + "\r\n");
  while (!link->carrierLost()) {
    if (!link->dataWaiting()) {
      pollfd p{link->pollDescriptor(), POLLIN, 0};
      poll(&p, 1, 1000);
      continue;
    }
    const int ch = link->receiveByte();
    if (ch == 4) {
      link->sendText("BYE\r\n");
      link->closePort();
      std::fprintf(stderr, "closed\n");
      return 0;
    }
    if (ch == 5) {
      link->sendText(std::string(200000, '#'));
    } else {
      link->sendText(std::string(1, static_cast<char>(ch)));
    }
  }
  link->closePort();
  std::fprintf(stderr, "carrier lost\n");
  return 0;
}
