// The real platform on Linux, built once by main() around the caller's link.
//
// The sysop's console (screen and keys) is, in this order: the terminal that
// `consolePath` or the environment's KORVA_CONSOLE names ("none" for no
// console); else, with `consoleOnStandardOutput`, the terminal standard
// output is (by its own name, so that it is found in a new session too);
// else the controlling terminal when standard output is a terminal and
// standard I/O is not the caller's link; else nothing, and the screen is
// kept in memory only. The drive map is DRIVES.MAP in the program's
// directory (the current one with `filesInCurrentDirectory`, unless
// KORVA_PROGRAM_DIR names one), with KORVA_DRIVE_x overriding it.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/posix_clock.h"
#include "platform/posix_files.h"
#include "platform/posix_printer.h"
#include "platform/posix_system.h"
#include "platform/posix_waiter.h"

namespace korva::platform {

constexpr const char* kConsoleVariable = "KORVA_CONSOLE";

struct PosixPlatformOptions {
  std::string consolePath;         // empty: KORVA_CONSOLE, then as above
  bool stdioIsCallerLink = false;  // the caller talks through stdin/stdout
  bool consoleOnStandardOutput = false;  // the manager: its terminal is its console
  bool filesInCurrentDirectory = false;  // the manager: DRIVES.MAP beside KORVA.CNF
};

class PosixPlatform {
 public:
  PosixPlatform(Link& link, const PosixPlatformOptions& options);
  ~PosixPlatform();
  PosixPlatform(const PosixPlatform&) = delete;
  PosixPlatform& operator=(const PosixPlatform&) = delete;

  Platform platform();
  PosixWaiter& waiter() { return waiter_; }

 private:
  void openConsole(const PosixPlatformOptions& options);

  Link& link_;
  PosixSystem system_;
  PosixClock clock_;
  PosixWaiter waiter_;
  std::unique_ptr<PosixFiles> files_;
  std::unique_ptr<PosixPrinter> printer_;
  int consoleFd_ = -1;
  std::unique_ptr<Display> display_;
  std::unique_ptr<Keyboard> keyboard_;
};

}  // namespace korva::platform
