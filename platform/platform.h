// The platform interfaces a program runs on, handed to it at construction.
// Tests build one from doubles; main() builds the POSIX one.
#pragma once

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/link.h"
#include "platform/printer.h"
#include "platform/system.h"
#include "platform/waiter.h"

namespace korva::platform {

struct Platform {
  Files& files;
  Clock& clock;
  Display& display;
  Keyboard& keyboard;
  Link& link;
  Printer& printer;
  System& system;
  Waiter& waiter;
  // Programs and tests without a caller need not name one.
  Console& console = Console::none();
};

}  // namespace korva::platform
