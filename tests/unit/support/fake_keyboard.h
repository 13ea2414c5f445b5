// A keyboard fed from a queue of keys in the BIOS model.
#pragma once

#include <deque>
#include <string>

#include "platform/keyboard.h"

namespace korva::test {

class FakeKeyboard : public platform::Keyboard {
 public:
  int readKey() override {
    if (keys.empty()) return 0;
    int key = keys.front();
    keys.pop_front();
    return key;
  }
  void flush() override {
    keys.clear();
    ++flushes;
  }
  bool ended() override { return unplugged && keys.empty(); }
  void press(int key) { keys.push_back(key); }
  void type(const std::string& text) {
    for (unsigned char c : text) keys.push_back(c);
  }

  std::deque<int> keys;
  int flushes = 0;
  bool unplugged = false;  // no key comes after the queued ones
};

}  // namespace korva::test
