// The real platform on Linux, built once by main() around the caller's link.
//
// The local screen and keyboard are, in this order:
// - the terminal that `consolePath` names, or without it KORVA_CONSOLE
//   ("none": no local screen). Only a terminal is taken: the path is opened
//   without creating, truncating or waiting for it, and anything else leaves
//   the program without a local screen, which a line on standard error says;
// - else, with `consoleOnStandardOutput`, the terminal standard output is,
//   for the screen and the keys: the one the program was given, by its own
//   name, so that it is found in a new session without a controlling
//   terminal too, until callerOnStandardIo() gives it up;
// - else nothing: the screen is kept in memory only.
//
// Failure lines for standard error are held while the local screen is on
// the terminal standard error writes to, and written when the screen leaves
// it or the platform goes (after the terminal's settings are back); they are
// dropped when standard error turns out to be the caller's link: the same
// socket as `callerSocket`, or the terminal or stream of standard I/O once
// the caller is known to be there.
//
// The drive map is DRIVES.MAP in the program directory (its
// driveMapDirectory), with KORVA_DRIVE_x overriding it; a line of it that
// maps nothing is named on standard error.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/console.h"
#include "platform/console_switch.h"
#include "platform/platform.h"
#include "platform/posix_clock.h"
#include "platform/posix_files.h"
#include "platform/posix_printer.h"
#include "platform/posix_system.h"
#include "platform/posix_waiter.h"
#include "platform/terminal_display.h"

namespace korva::platform {

constexpr const char* kConsoleVariable = "KORVA_CONSOLE";

struct PosixPlatformOptions {
  std::string consolePath;               // empty: KORVA_CONSOLE, then as above
  bool consoleOnStandardOutput = false;  // the terminal the program was given is its console
  // The program directory as main found it (findProgramDirectory); without
  // it, the one of a program given no configuration path.
  std::optional<ProgramDirectory> programDirectory = std::nullopt;
  int callerSocket = -1;  // the caller's socket descriptor, when on one
};

class PosixPlatform : public Console {
 public:
  PosixPlatform(Link& link, const PosixPlatformOptions& options);
  ~PosixPlatform() override;
  PosixPlatform(const PosixPlatform&) = delete;
  PosixPlatform& operator=(const PosixPlatform&) = delete;

  Platform platform();
  PosixWaiter& waiter() { return waiter_; }

  void callerOnStandardIo() override;

 private:
  void openConsole(const PosixPlatformOptions& options);
  // Opens the terminal a setting names; -1 (and a line on standard error)
  // when it is no terminal.
  int openNamedTerminal(const std::string& path, const std::string& setting);
  // The local screen and its keys on `fd` (owned from now on).
  void useTerminal(int fd);
  void dropConsole();

  Link& link_;
  PosixSystem system_;
  PosixClock clock_;
  PosixWaiter waiter_;
  std::unique_ptr<PosixFiles> files_;
  std::unique_ptr<PosixPrinter> printer_;
  std::unique_ptr<Display> headless_;
  std::unique_ptr<Keyboard> noKeys_;
  DisplaySwitch display_;
  KeyboardSwitch keyboard_;
  std::unique_ptr<TerminalDisplay> terminal_;
  std::unique_ptr<Keyboard> terminalKeys_;
  int consoleFd_ = -1;
  bool onStandardIo_ = false;  // the local screen is the terminal on standard output
};

}  // namespace korva::platform
