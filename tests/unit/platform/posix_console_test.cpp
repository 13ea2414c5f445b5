// The POSIX keyboard, display, waiter and platform on a pseudo-terminal and
// pipes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "platform/posix_keyboard.h"
#include "platform/posix_platform.h"
#include "platform/posix_printer.h"
#include "platform/terminal_display.h"
#include "support/fake_link.h"
#include "support/files_under_test.h"

namespace korva::platform {
namespace {

using Ms = std::chrono::milliseconds;

// Counts whole milliseconds and drops the fraction, so 59.9 ms reads as 59. The steady clock keeps
// a change of the system time from bending a measurement.
int64_t elapsedMs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - since).count();
}

// A pseudo-terminal: the test holds the master, the code under test the
// slave as the sysop's console.
struct Pty {
  Pty() {
    // O_NOCTTY keeps the pair from becoming the controlling terminal of the test process.
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) std::abort();
    slavePath = ::ptsname(master);
  }
  ~Pty() { ::close(master); }
  // Collects output until the terminal has been quiet for 100 ms, so an empty result costs that
  // long. What is returned is consumed: the next call sees only later output.
  std::string readAvailable() {
    std::string out;
    char buffer[4096];
    pollfd in{master, POLLIN, 0};
    while (::poll(&in, 1, 100) > 0 && (in.revents & POLLIN)) {
      ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<size_t>(n));
    }
    return out;
  }
  int master = -1;
  std::string slavePath;
};

// Asks for a key before each wait, because keys typed together may already have been read from the
// descriptor, which then has nothing left to end a wait. Gives up with 0 after 20 waits of at most
// 100 ms, about two seconds.
int readKeyWithin(Keyboard& keyboard, Waiter& waiter) {
  for (int tries = 0; tries < 20; ++tries) {
    if (int key = keyboard.readKey()) return key;
    waiter.waitForInput(100);
  }
  return 0;
}

TEST(PosixWaiter, InputOrAWakeUpEndsTheWaitAndSleepIgnoresThem) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  PosixWaiter waiter;
  waiter.watch(fds[0]);
  ASSERT_EQ(::write(fds[1], "x", 1), 1);
  auto start = std::chrono::steady_clock::now();
  waiter.waitForInput(10'000);
  // Half the timeout leaves a slow machine room and still tells an early return from a wait that
  // ran out.
  EXPECT_LT(elapsedMs(start), 5'000);

  // Empties the pipe, so that only the wake-up can end the next wait.
  char c;
  ASSERT_EQ(::read(fds[0], &c, 1), 1);
  // Comes before the wait begins, so the wake-up has to be remembered until then, and the wait
  // that it ends must use it up or the 50 ms wait below would be cut short.
  PosixWaiter::wake();
  start = std::chrono::steady_clock::now();
  waiter.waitForInput(10'000);
  EXPECT_LT(elapsedMs(start), 5'000);

  start = std::chrono::steady_clock::now();
  waiter.waitForInput(50);  // nothing there: the whole timeout
  EXPECT_GE(elapsedMs(start), 45);

  // This byte stays unread: sleepMs has input ready the whole time and must still sleep its 60 ms.
  ASSERT_EQ(::write(fds[1], "x", 1), 1);
  start = std::chrono::steady_clock::now();
  waiter.sleepMs(60);
  EXPECT_GE(elapsedMs(start), 55);
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(PosixKeyboard, DecodesTheTerminalsBytesAndRestoresItsSettings) {
  Pty pty;
  int console = ::open(pty.slavePath.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(console, 0);
  termios before{};
  ASSERT_EQ(::tcgetattr(console, &before), 0);
  // The terminal must start in line mode, or the checks for raw mode and for the restored settings
  // would prove nothing.
  ASSERT_TRUE(before.c_lflag & ICANON);
  PosixClock clock;
  PosixWaiter waiter;
  {
    // Lives only in this block, so its destructor has put the settings back before they are read
    // again below.
    PosixKeyboard keyboard(console, true, clock, waiter);
    termios raw{};
    ::tcgetattr(console, &raw);
    // With ISIG off Ctrl-C arrives as byte 3 instead of raising a signal; with ICRNL off, checked
    // next, Enter stays 13 and does not become 10.
    EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(raw.c_iflag & (IXON | ICRNL));
    const std::string typed = "\x03\x1b[A\xc3\xa9\r";  // Ctrl-C, Up, e-acute, Enter
    ASSERT_EQ(::write(pty.master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    EXPECT_EQ(readKeyWithin(keyboard, waiter), 3);
    // A key without a character comes as its negated PC scan code: Up is 72, so -72.
    EXPECT_EQ(readKeyWithin(keyboard, waiter), -72);
    EXPECT_EQ(readKeyWithin(keyboard, waiter), 0x82);  // CP437 e-acute
    EXPECT_EQ(readKeyWithin(keyboard, waiter), 13);
    ASSERT_EQ(::write(pty.master, "abc", 3), 3);
    // Lets the typed bytes arrive first; any that came after the flush would show up as keys.
    waiter.waitForInput(1000);
    keyboard.flush();
    EXPECT_EQ(keyboard.readKey(), 0);
  }
  termios after{};
  ASSERT_EQ(::tcgetattr(console, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  ::close(console);
}

TEST(PosixKeyboard, AClosedInputEndsTheKeysWithoutSpinningTheWaiter) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  PosixClock clock;
  PosixWaiter waiter;
  PosixKeyboard keyboard(fds[0], false, clock, waiter);
  EXPECT_FALSE(keyboard.ended());
  ASSERT_EQ(::write(fds[1], "k", 1), 1);
  ::close(fds[1]);
  EXPECT_FALSE(keyboard.ended());  // a key typed before the end is still to come
  EXPECT_EQ(keyboard.readKey(), 'k');
  EXPECT_TRUE(keyboard.ended());
  // The same 0 as for no key yet, so only ended() tells the two apart.
  EXPECT_EQ(keyboard.readKey(), 0);
  auto start = std::chrono::steady_clock::now();
  waiter.waitForInput(50);  // the hung-up pipe no longer wakes it
  EXPECT_GE(elapsedMs(start), 45);
  ::close(fds[0]);
}

TEST(PosixPlatform, ConsoleOnANamedTerminal) {
  Pty pty;
  test::FakeLink link;
  PosixPlatform real(link, {pty.slavePath});
  Platform p = real.platform();
  EXPECT_TRUE(p.display.attached());
  ScreenCells screen;
  screen.at(1, 1) = Cell{'K', 0x1E};
  p.display.show(screen);
  const std::string shown = pty.readAvailable();
  EXPECT_NE(shown.find("K"), std::string::npos);
  // Terminal rows and columns count from 1, as the cells of the screen do here.
  EXPECT_NE(shown.find("\x1b[1;1H"), std::string::npos);
  screen.at(1, 2) = Cell{'V', 0x1E};
  p.display.show(screen);
  EXPECT_EQ(pty.readAvailable().find('K'), std::string::npos);  // only the change
  ASSERT_EQ(::write(pty.master, "\x1bOR", 3), 3);
  EXPECT_EQ(readKeyWithin(p.keyboard, p.waiter), -61);  // F3
  p.display.beep();
  // An exact match works because the read before it took everything drawn so far.
  EXPECT_EQ(pty.readAvailable(), "\a");
}

TEST(PosixPlatform, NoConsoleIsHeadless) {
  test::FakeLink link;
  PosixPlatform real(link, {"none"});
  Platform p = real.platform();
  EXPECT_FALSE(p.display.attached());
  EXPECT_EQ(p.keyboard.readKey(), 0);
  EXPECT_TRUE(p.keyboard.ended());
  PosixPlatform noStandardIo(link, {"", false});
  EXPECT_FALSE(noStandardIo.platform().display.attached());
}

// A file as the printer collects the copy: what earlier runs printed stays.
TEST(PosixPrinter, NamedFileIsAReadyPrinter) {
  test::TempDir dir = test::TempDir::make();
  const std::string file = dir.path + "/lpt1.txt";
  { std::ofstream(file) << "EARLIER "; }
  // Each return has to be a std::string, since the lambda's return type is deduced from all of
  // them.
  PosixPrinter printer([&](const std::string& name) {
    if (name == "KORVA_LPT1") return file;
    // The directory nodir is never made, so no file can be created there and port 2 is not ready.
    if (name == "KORVA_LPT2") return dir.path + "/nodir/lpt2.txt";
    return std::string();
  });
  EXPECT_TRUE(printer.ready(1));
  EXPECT_TRUE(printer.printChar(1, 'O'));
  EXPECT_TRUE(printer.printChar(1, 'K'));
  EXPECT_FALSE(printer.ready(2));
  EXPECT_FALSE(printer.printChar(2, 'X'));
  EXPECT_FALSE(printer.ready(3));
  // Read while the printer still exists, so both characters must have reached the file without
  // waiting for its destructor.
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "EARLIER OK");
}

}  // namespace
}  // namespace korva::platform
