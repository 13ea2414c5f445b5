// Which terminal the real platform takes as the local screen, and where its
// failure lines go: KORVA_CONSOLE only when it names a terminal, the
// terminal on standard I/O until a caller is there, and standard error held
// while the screen is drawn on it or kept from a caller whose link it is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/posix_platform.h"
#include "support/fake_link.h"
#include "support/files_under_test.h"

namespace korva::platform {
namespace {

// Standard error into a pipe while it lives; text() ends the capture.
class StandardErrorCapture {
 public:
  StandardErrorCapture() {
    if (::pipe2(fds_, O_NONBLOCK) != 0) std::abort();
    saved_ = ::dup(STDERR_FILENO);
    ::dup2(fds_[1], STDERR_FILENO);
  }
  ~StandardErrorCapture() { restore(); }
  std::string text() {
    restore();
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds_[0], buffer, sizeof buffer)) > 0) out.append(buffer, n);
    return out;
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    ::close(fds_[1]);
    saved_ = -1;
  }
  int fds_[2] = {-1, -1};
  int saved_ = -1;
};

// The options the programs run with: the terminal they were given is their
// console.
PosixPlatformOptions onStandardOutput() {
  PosixPlatformOptions options;
  options.consoleOnStandardOutput = true;
  return options;
}

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A mistyped KORVA_CONSOLE must never make, cut or wait on a file: only a
// terminal is taken, anything else leaves the run without a local screen and
// says so on standard error.
TEST(PosixPlatformConsole, OnlyATerminalIsTakenFromTheSetting) {
  test::TempDir dir = test::TempDir::make();
  const std::string file = dir.path + "/passwd";
  const std::string fifo = dir.path + "/fifo";
  const std::string missing = dir.path + "/no-such-tty";
  { std::ofstream(file) << "root:x:0:0\n"; }
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path;
    const char* said;
  } cases[] = {
      {file, "is not a terminal"},
      {fifo, "is not a terminal"},  // no reader: a blocking open would hang
      {missing, "cannot be opened"},
      {dir.path, "cannot be opened"},
  };
  test::FakeLink link;
  for (const auto& c : cases) {
    ::setenv(kConsoleVariable, c.path.c_str(), 1);
    StandardErrorCapture captured;
    {
      PosixPlatform real(link, onStandardOutput());
      EXPECT_FALSE(real.platform().display.attached()) << c.path;
    }
    const std::string said = captured.text();
    EXPECT_NE(said.find("KORVA_CONSOLE " + c.path + " " + c.said), std::string::npos) << said;
    EXPECT_NE(said.find("running without a local screen"), std::string::npos) << said;
  }
  ::unsetenv(kConsoleVariable);
  EXPECT_EQ(contents(file), "root:x:0:0\n");
  struct stat st {};
  EXPECT_NE(::stat(missing.c_str(), &st), 0);  // not created
}

// Runs `child` in a process whose standard input, output and error are one
// pseudo-terminal (the shell's terminal, or a caller's); the parent sees
// what reached the terminal. Returns the child's exit status.
template <typename F>
int onTerminal(F child, std::string& shown) {
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) _exit(child());
  char buffer[4096];
  pollfd in{master, POLLIN, 0};
  while (::poll(&in, 1, 5000) > 0) {
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // the child has gone and closed its side
    shown.append(buffer, static_cast<size_t>(n));
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ScreenCells screenWith(const std::string& text) {
  ScreenCells screen;
  for (size_t i = 0; i < text.size(); ++i) {
    screen.at(1, static_cast<int>(i) + 1) = Cell{static_cast<uint8_t>(text[i]), 0x07};
  }
  return screen;
}

// Started from a shell (or in a session of its own, without /dev/tty), the
// program draws on the terminal it was given; its failure lines wait until
// the screen is done with, so they are not painted over.
TEST(PosixPlatformConsole, TerminalOnStandardIoIsTheLocalScreen) {
  std::string shown;
  const int status = onTerminal(
      [] {
        ::unsetenv(kConsoleVariable);
        // A session of its own, as some hosts start doors: the terminal is
        // still its output, but /dev/tty would not open.
        const pid_t inner = ::fork();
        if (inner > 0) {
          int innerStatus = 0;
          ::waitpid(inner, &innerStatus, 0);
          return WIFEXITED(innerStatus) ? WEXITSTATUS(innerStatus) : 20;
        }
        if (::setsid() < 0 || ::open("/dev/tty", O_RDWR) >= 0) _exit(21);
        test::FakeLink link;
        {
          PosixPlatform real(link, onStandardOutput());
          Platform p = real.platform();
          if (!p.display.attached()) _exit(10);
          p.system.reportFailure("FAILURE LINE");
          p.display.show(screenWith("DRAWN"));
          termios t{};
          ::tcgetattr(STDIN_FILENO, &t);
          if (t.c_lflag & ICANON) _exit(12);  // the keys come raw from that terminal
          p.display.restore();
        }
        termios t{};
        ::tcgetattr(STDIN_FILENO, &t);
        _exit((t.c_lflag & ICANON) ? 0 : 11);  // the terminal's settings are back
      },
      shown);
  EXPECT_EQ(status, 0);
  const size_t drawn = shown.find("DRAWN");
  ASSERT_NE(drawn, std::string::npos) << shown;
  EXPECT_GT(shown.find("FAILURE LINE"), drawn) << shown;
  EXPECT_NE(shown.find("FAILURE LINE"), std::string::npos) << shown;
}

// A caller on standard I/O: from the moment the program knows, the terminal
// is his. Nothing of the local screen goes there, and failure lines do not
// either when standard error is the same terminal.
TEST(PosixPlatformConsole, CallerOnStandardIoTakesTheTerminalAndItsErrors) {
  std::string shown;
  const int status = onTerminal(
      [] {
        ::unsetenv(kConsoleVariable);
        test::FakeLink link;
        PosixPlatform real(link, onStandardOutput());
        Platform p = real.platform();
        p.system.reportFailure("HELD BEFORE");
        p.console.callerOnStandardIo();
        if (p.display.attached()) return 10;
        p.display.show(screenWith("NOT FOR THE CALLER"));
        p.system.reportFailure("KEPT FROM THE CALLER");
        termios t{};
        ::tcgetattr(STDIN_FILENO, &t);
        (void)!::write(STDOUT_FILENO, "END\r\n", 5);
        return (t.c_lflag & ICANON) ? 0 : 11;  // cooked again, for the link to take
      },
      shown);
  EXPECT_EQ(status, 0);
  EXPECT_NE(shown.find("END"), std::string::npos);
  EXPECT_EQ(shown.find("NOT FOR THE CALLER"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("KEPT FROM THE CALLER"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("HELD BEFORE"), std::string::npos) << shown;
}

// A setting that names the local screen keeps it there whatever the caller
// is on; standard error elsewhere (a log file) still gets the lines.
TEST(PosixPlatformConsole, NamedConsoleStaysWhenTheCallerIsOnStandardIo) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  ::setenv(kConsoleVariable, ::ptsname(master), 1);
  test::FakeLink link;
  StandardErrorCapture captured;
  {
    PosixPlatform real(link, onStandardOutput());
    Platform p = real.platform();
    p.console.callerOnStandardIo();
    EXPECT_TRUE(p.display.attached());
    p.system.reportFailure("TO THE LOG");
  }
  EXPECT_EQ(captured.text(), "TO THE LOG\n");
  ::unsetenv(kConsoleVariable);
  ::close(master);
}

// A host may hand the caller's socket as standard error too: the caller
// never reads the program's failure lines.
TEST(PosixPlatformConsole, StandardErrorOnTheCallersSocketGetsNothing) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  const int saved = ::dup(STDERR_FILENO);
  ::dup2(pair[0], STDERR_FILENO);
  {
    test::FakeLink link;
    PosixPlatformOptions options;
    options.consolePath = "none";
    options.callerSocket = pair[0];
    PosixPlatform real(link, options);
    real.platform().system.reportFailure("NOT FOR THE CALLER");
  }
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  pollfd in{pair[1], POLLIN, 0};
  EXPECT_EQ(::poll(&in, 1, 100), 0);
  ::close(pair[0]);
  ::close(pair[1]);
}

}  // namespace
}  // namespace korva::platform
