// One of each test double, wired together: the files stamp the clock's time
// and the waiter advances the clock.
#pragma once

#include "platform/platform.h"
#include "support/fake_clock.h"
#include "support/fake_console.h"
#include "support/fake_display.h"
#include "support/fake_keyboard.h"
#include "support/fake_link.h"
#include "support/fake_printer.h"
#include "support/fake_system.h"
#include "support/fake_waiter.h"
#include "support/memory_files.h"

namespace korva::test {

struct TestPlatform {
  FakeClock clock;
  MemoryFiles files{&clock};
  FakeDisplay display;
  FakeKeyboard keyboard;
  FakeLink link;
  FakePrinter printer;
  FakeSystem system;
  FakeWaiter waiter{clock};
  FakeConsole console;

  platform::Platform platform() {
    return platform::Platform{files,   clock,  display, keyboard, link,
                              printer, system, waiter,  console};
  }
};

}  // namespace korva::test
