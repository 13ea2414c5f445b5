// A console that counts how often the program gave up the terminal on
// standard I/O to a caller.
#pragma once

#include "platform/console.h"

namespace korva::test {

class FakeConsole : public platform::Console {
 public:
  void callerOnStandardIo() override { ++givenUp; }
  int givenUp = 0;
};

}  // namespace korva::test
