// A caller link that records what was sent and hands out queued bytes.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "platform/link.h"

namespace korva::test {

class FakeLink : public platform::Link {
 public:
  bool openPort(int port, int& irq, int flowControl, bool fossil) override {
    openedPort = port;
    openedFlowControl = flowControl;
    openedFossil = fossil;
    ++opens;
    if (openResult) {
      isOpen = true;
      irq = fossil ? 0x1954 : irqAnswer;
    }
    return openResult;
  }
  void closePort() override {
    isOpen = false;
    ++closes;
  }
  // Like the real links, nothing goes out once the carrier is gone.
  void sendText(const std::string& bytes) override {
    if (!lost) sent += bytes;
  }
  bool carrierLost() override { return isOpen && lost; }
  bool onStandardIo(int port) const override { return socket < 0 && standardIo && port == 0; }
  void useSocket(int descriptor) override { socket = descriptor; }
  bool dataWaiting() override { return !incoming.empty(); }
  int receiveByte() override {
    if (incoming.empty()) return 0;
    if (beforeReceive) beforeReceive();
    unsigned char c = incoming.front();
    incoming.pop_front();
    return c;
  }

  void receive(const std::string& bytes) {
    incoming.insert(incoming.end(), bytes.begin(), bytes.end());
  }
  // Returns what was sent since the last call.
  std::string takeSent() {
    std::string out;
    out.swap(sent);
    return out;
  }

  std::string sent;
  std::deque<char> incoming;
  std::function<void()> beforeReceive;  // runs as each typed byte is taken
  bool lost = false;
  bool standardIo = false;  // port 0 is standard I/O, as on a real board
  int socket = -1;          // the socket a drop file named
  bool openResult = true;
  int irqAnswer = 4;
  bool isOpen = false;
  int openedPort = -1;
  int openedFlowControl = -1;
  bool openedFossil = false;
  int opens = 0;
  int closes = 0;
};

}  // namespace korva::test
