#include "platform/link_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/link_factory.h"
#include "platform/stop_signals.h"

namespace korva::platform {
namespace {

std::string readAvailable(int fd, int waitMs = 200) {
  std::string out;
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, waitMs) > 0 && (p.revents & POLLIN)) {
    char buf[4096];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
    waitMs = 50;
  }
  return out;
}

std::string receiveAll(Link& link) {
  std::string got;
  for (int tries = 0; tries < 50; ++tries) {
    while (link.dataWaiting()) got += static_cast<char>(link.receiveByte());
    if (!got.empty()) break;
    usleep(10000);
  }
  return got;
}

// The caller's end and the door's; the signals set up as the door sets them
// first (SIGPIPE ignored: a write to a gone caller is an error, no death).
struct SocketPair {
  SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0); }
  ~SocketPair() {
    for (int fd : fds)
      if (fd >= 0) close(fd);
  }
  void closeCaller() {
    close(fds[1]);
    fds[1] = -1;
  }
  int door() const { return fds[0]; }
  int caller() const { return fds[1]; }
  PosixStopSignals signals;
  int fds[2] = {-1, -1};
};

LinkSelection onSocket(int fd, bool telnet = false, bool utf8 = false) {
  LinkSelection s;
  s.transport = LinkSelection::Transport::kSocket;
  s.socketDescriptor = fd;
  s.telnet = telnet;
  s.utf8 = utf8;
  return s;
}

TEST(PosixLink, SocketCarriesBytesBothWaysUnchanged) {
  SocketPair pair;
  auto link = makeLink(onSocket(pair.door()));
  int irq = 0;
  ASSERT_TRUE(link->openPort(0, irq, 0, true));
  EXPECT_EQ(irq, 0x1954);
  EXPECT_EQ(link->pollDescriptor(), pair.door());
  EXPECT_FALSE(link->carrierLost());
  EXPECT_FALSE(link->dataWaiting());
  EXPECT_EQ(link->receiveByte(), 0);  // nothing there: no wait, no byte

  const std::string all = [] {
    std::string s;
    for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    return s;
  }();
  link->sendText(all);
  EXPECT_EQ(readAvailable(pair.caller()), all);
  ASSERT_EQ(write(pair.caller(), all.data(), all.size()), 256);
  EXPECT_EQ(receiveAll(*link), all);
}

TEST(PosixLink, BytesTypedWhileTheDoorIsBusyAreKept) {
  SocketPair pair;
  auto link = makeLink(onSocket(pair.door()));
  int irq = 0;
  ASSERT_TRUE(link->openPort(0, irq, 0, false));
  EXPECT_EQ(irq, 0);  // untouched without FOSSIL
  std::string typed(200000, 'k');
  for (size_t i = 0; i < typed.size(); i += 997) typed[i] = static_cast<char>('a' + i % 26);
  size_t sent = 0;
  std::string got;
  // The caller writes far more than one read takes; the door polls now and
  // then, as a busy door would.
  while (sent < typed.size() || got.size() < typed.size()) {
    if (sent < typed.size()) {
      const ssize_t n = send(pair.caller(), typed.data() + sent, typed.size() - sent, MSG_DONTWAIT);
      if (n > 0) sent += static_cast<size_t>(n);
    }
    while (link->dataWaiting()) got += static_cast<char>(link->receiveByte());
  }
  EXPECT_EQ(got, typed);
}

// A caller who never stops sending (a paste without end, a steady stream of
// any byte) keeps the line full while the door takes his bytes one by one:
// the door's memory stays flat, and every byte still comes in order.
TEST(PosixLink, EndlessStreamKeepsMemoryFlat) {
  SocketPair pair;
  auto link = makeLink(onSocket(pair.door()));
  int irq = 0;
  ASSERT_TRUE(link->openPort(0, irq, 0, false));
  ASSERT_EQ(fcntl(pair.caller(), F_SETFL, O_NONBLOCK), 0);
  constexpr size_t kStream = 4 << 20;
  auto byteAt = [](size_t i) { return static_cast<char>((i * 7 + i / 251) & 0xFF); };
  std::string chunk(65536, '\0');
  size_t sent = 0, got = 0;
  bool inOrder = true;
  // Small blocks and the large ones the allocator maps on their own.
  auto heap = [] { return mallinfo2().uordblks + mallinfo2().hblkhd; };
  const size_t heapBefore = heap();
  size_t heapMost = heapBefore;
  while (got < kStream) {
    // The line is kept full: the door never finds it empty.
    while (sent < kStream) {
      for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = byteAt(sent + i);
      const ssize_t n = write(pair.caller(), chunk.data(), std::min(chunk.size(), kStream - sent));
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    for (int i = 0; i < 4096 && link->dataWaiting(); ++i) {
      inOrder = inOrder && static_cast<char>(link->receiveByte()) == byteAt(got);
      ++got;
    }
    heapMost = std::max(heapMost, heap());
  }
  EXPECT_TRUE(inOrder);
  EXPECT_LT(heapMost - heapBefore, size_t{1} << 20);
}

TEST(PosixLink, HangUpIsCarrierLossAndSendingAfterItIsHarmless) {
  SocketPair pair;
  auto link = makeLink(onSocket(pair.door()));
  int irq = 0;
  ASSERT_TRUE(link->openPort(0, irq, 0, false));
  ASSERT_EQ(write(pair.caller(), "x", 1), 1);
  pair.closeCaller();
  EXPECT_TRUE(link->carrierLost());
  EXPECT_FALSE(link->dataWaiting());  // what was typed before no longer counts
  EXPECT_EQ(link->receiveByte(), 0);
  link->sendText(std::string(100000, 'z'));  // EPIPE, not SIGPIPE: we are still here
  EXPECT_TRUE(link->carrierLost());
}

TEST(PosixLink, HangUpCountsBeforeWhatWasTypedAhead) {
  SocketPair pair;
  auto link = makeLink(onSocket(pair.door()));
  int irq = 0;
  ASSERT_TRUE(link->openPort(0, irq, 0, false));
  const std::string typed(100000, 'y');
  ASSERT_EQ(send(pair.caller(), typed.data(), typed.size(), 0), static_cast<ssize_t>(typed.size()));
  pair.closeCaller();
  EXPECT_TRUE(link->carrierLost());
  EXPECT_FALSE(link->dataWaiting());
}

// A hang-up signal, or the host ending the door, is a lost carrier, also
// when it came before the link was opened. Each signal in a child, since a
// noted signal stays noted for the process.
TEST(PosixLink, SignalsThatEndTheRunAreCarrierLoss) {
  for (int signal : {SIGHUP, SIGTERM, SIGINT}) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      SocketPair pair;
      auto link = makeLink(onSocket(pair.door()));
      int irq = 0;
      if (!link->openPort(0, irq, 0, false) || link->carrierLost()) _exit(10);
      kill(getpid(), signal);  // the handler notes it; the child lives on
      if (!link->carrierLost()) _exit(11);
      link->closePort();
      if (!link->openPort(0, irq, 0, false) || !link->carrierLost()) _exit(12);
      _exit(pair.signals.pending() == signal ? 0 : 13);
    }
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << signal;
    EXPECT_EQ(WEXITSTATUS(status), 0) << signal;
  }
}

TEST(PosixLink, LossSeenWhileSendingStopsTheSend) {
  SocketPair pair;
  auto link = makeLink(onSocket(pair.door()));
  int irq = 0;
  ASSERT_TRUE(link->openPort(0, irq, 0, false));
  shutdown(pair.caller(), SHUT_RD);
  link->sendText("first");
  link->sendText(std::string(1 << 20, 'x'));
  EXPECT_TRUE(link->carrierLost());
}

TEST(PosixLink, FailedOpensAreReported) {
  const struct {
    const char* what;
    LinkSelection selection;
    int port;
  } cases[] = {
      {"closed socket descriptor", onSocket(987), 0},
      {"COM port without a device", LinkSelection{}, 77},
  };
  for (const auto& c : cases) {
    auto link = makeLink(c.selection);
    int irq = 5;
    EXPECT_FALSE(link->openPort(c.port, irq, 0, true)) << c.what;
    EXPECT_EQ(irq, 0) << c.what;  // not 1954h, so start-up reports it
    EXPECT_TRUE(link->carrierLost()) << c.what;
    EXPECT_EQ(link->pollDescriptor(), -1) << c.what;
    link->sendText("harmless");
  }
  auto unopened = makeLink(LinkSelection{});
  EXPECT_FALSE(unopened->carrierLost());
  unopened->sendText("harmless");
  EXPECT_FALSE(unopened->dataWaiting());
}

TEST(PosixLink, TelnetAnswersOptionsAndEscapesIac) {
  SocketPair pair;
  auto link = makeLink(onSocket(pair.door(), true));
  int irq = 0;
  ASSERT_TRUE(link->openPort(0, irq, 0, false));
  const std::string opening = readAvailable(pair.caller());
  EXPECT_EQ(opening, std::string("\xFF\xFB\x01\xFF\xFB\x03\xFF\xFB\x00\xFF\xFD\x00", 12));
  const std::string fromClient =
      "\xFF\xFD\x18\xFF\xFD\x01"
      "a\xFF\xFF"
      "b\r\n";
  ASSERT_EQ(write(pair.caller(), fromClient.data(), fromClient.size()),
            static_cast<ssize_t>(fromClient.size()));
  EXPECT_EQ(receiveAll(*link),
            "a\xFF"
            "b\r");
  EXPECT_EQ(readAvailable(pair.caller()), "\xFF\xFC\x18");  // ECHO was already offered
  link->sendText("\xFF\r\n");
  EXPECT_EQ(readAvailable(pair.caller()), "\xFF\xFF\r\n");
}

TEST(PosixLink, Utf8CallerGetsUtf8AndTypesBackCp437) {
  SocketPair pair;
  auto link = makeLink(onSocket(pair.door(), false, true));
  int irq = 0;
  ASSERT_TRUE(link->openPort(0, irq, 0, false));
  link->sendText("\xC9\xCD\xBB ok");
  EXPECT_EQ(readAvailable(pair.caller()), "\u2554\u2550\u2557 ok");
  const std::string typed = "\u00E9t\u00E9\r";
  ASSERT_EQ(write(pair.caller(), typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  EXPECT_EQ(receiveAll(*link), "\x82t\x82\r");
}

// A pseudo-terminal stands in for the serial line: the door's end is the
// device KORVA_COM3 names, the master is the modem. Closing the master is
// the hang-up.
TEST(PosixLink, SerialLineOnAPseudoTerminal) {
  int master = -1, slave = -1;
  char name[256];
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  termios before{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  before.c_cflag |= HUPCL;
  before.c_lflag |= ECHO | ICANON;
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &before), 0);
  setenv("KORVA_COM3", name, 1);

  auto link = makeLink(LinkSelection{});
  int irq = 0;
  ASSERT_TRUE(link->openPort(0x3E8, irq, 2, false));
  termios during{};
  ASSERT_EQ(tcgetattr(slave, &during), 0);
  EXPECT_EQ(during.c_lflag & (ECHO | ICANON | ISIG), 0u);
  EXPECT_EQ(during.c_cflag & HUPCL, 0u);
  EXPECT_EQ(cfgetospeed(&during), cfgetospeed(&before));

  ASSERT_EQ(write(master, "\x03\x13hi\r", 5), 5);  // Ctrl-C and Ctrl-S are plain bytes
  EXPECT_EQ(receiveAll(*link), "\x03\x13hi\r");
  link->sendText("line\r\n");
  EXPECT_EQ(readAvailable(master), "line\r\n");

  link->closePort();
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_lflag & (ECHO | ICANON), before.c_lflag & (ECHO | ICANON));
  EXPECT_EQ(after.c_cflag & HUPCL, 0u);  // DTR stays up when the device closes

  ASSERT_TRUE(link->openPort(3, irq, 0, false));
  close(master);
  EXPECT_TRUE(link->carrierLost());
  link->closePort();
  close(slave);
  unsetenv("KORVA_COM3");
}

// Standard input on a terminal is set raw while the link is open and put
// back afterwards. Runs in a child whose standard I/O is a pseudo-terminal.
TEST(PosixLink, StdioTerminalIsRawWhileOpen) {
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int status = 0;
    auto link = makeLink(LinkSelection{});
    int irq = 0;
    if (!link->openPort(0, irq, 0, false)) _exit(10);
    termios t{};
    tcgetattr(STDIN_FILENO, &t);
    if (t.c_lflag & (ECHO | ICANON | ISIG)) status |= 1;
    if (t.c_iflag & (IXON | ICRNL)) status |= 2;
    link->sendText("ready\n");
    std::string got;
    for (int i = 0; i < 1000 && got.size() < 3; ++i) {
      while (link->dataWaiting()) got += static_cast<char>(link->receiveByte());
      usleep(10000);
    }
    if (got != "\x03\r\x13") status |= 4;
    link->closePort();
    tcgetattr(STDIN_FILENO, &t);
    if (!(t.c_lflag & ECHO) || !(t.c_lflag & ICANON)) status |= 8;
    _exit(status);
  }
  std::string seen;
  for (int i = 0; i < 200 && seen.find("ready") == std::string::npos; ++i)
    seen += readAvailable(master, 50);
  EXPECT_NE(seen.find("ready\n"), std::string::npos);  // no output processing: no CR added
  EXPECT_EQ(seen.find("ready\r\n"), std::string::npos);
  ASSERT_EQ(write(master, "\x03\r\x13", 3), 3);
  int status = -1;
  // The child ends by itself within its own time limit and writes nothing
  // more, so a plain wait is safe.
  pid_t done = -1;
  do {
    done = waitpid(pid, &status, 0);
  } while (done < 0 && errno == EINTR);
  ASSERT_EQ(done, pid) << "waitpid: " << std::strerror(errno);
  close(master);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace korva::platform
