// The signals that end a program, in child processes: a noted signal stays
// noted for the process that got it.
#include "platform/stop_signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

namespace korva::platform {
namespace {

// Runs `child` in a new process: its exit status, or 1000 + the signal that
// ended it.
template <typename F>
int inChild(F child) {
  const pid_t pid = fork();
  if (pid == 0) _exit(child());
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

TEST(StopSignals, TheFirstIsNotedAndTheProcessLivesOn) {
  for (int signal : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) {
    EXPECT_EQ(inChild([&] {
                PosixStopSignals stops;
                if (stops.pending() != 0) return 10;
                kill(getpid(), signal);
                kill(getpid(), signal == SIGHUP ? SIGTERM : SIGHUP);
                if (stops.pending() != signal || PosixStopSignals::noted() != signal) return 11;
                return kill(getpid(), SIGPIPE) == 0 ? 0 : 12;  // ignored
              }),
              0)
        << signal;
  }
}

// A run stuck where it never looks can still be ended.
TEST(StopSignals, ASecondOfTheSameKindEndsTheProcess) {
  EXPECT_EQ(inChild([] {
              PosixStopSignals stops;
              kill(getpid(), SIGTERM);
              kill(getpid(), SIGTERM);
              return 0;
            }),
            1000 + SIGTERM);
}

// Types `keys` on the cooked terminal of a child that holds a
// PosixStopSignals with `breakKeys`, then a line; the child tells what it
// noted before a process sent it SIGINT (as its exit status: 0 nothing,
// else the signal), or dies.
int noteOfTypedKeys(PosixStopSignals::BreakKeys breakKeys, const std::string& keys) {
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    PosixStopSignals stops(breakKeys);
    (void)!write(STDOUT_FILENO, "ready\n", 6);
    char c = 0;
    while (read(STDIN_FILENO, &c, 1) == 1 && c != '\n') {
    }
    const int typed = stops.pending();
    if (typed == 0) kill(getpid(), SIGINT);  // sent by a process: that one counts
    _exit(typed != 0 ? typed : stops.pending() == SIGINT ? 0 : 99);
  }
  std::string seen;
  char buffer[256];
  pollfd in{master, POLLIN, 0};
  while (seen.find("ready") == std::string::npos && poll(&in, 1, 5000) > 0) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<size_t>(n));
  }
  termios t{};
  tcgetattr(master, &t);
  EXPECT_TRUE(t.c_lflag & ISIG);  // a cooked terminal: these keys are signals
  for (char key : keys) {
    (void)!write(master, &key, 1);
    usleep(20000);
  }
  (void)!write(master, "done\n", 5);
  int status = -1;
  waitpid(pid, &status, 0);
  close(master);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

// A caller's terminal before the door has set it raw: Ctrl-C and Ctrl-\,
// however often, neither kill the door nor end it.
TEST(StopSignals, TypedBreakKeysReachNothingInTheDoor) {
  EXPECT_EQ(noteOfTypedKeys(PosixStopSignals::BreakKeys::kReachNothing, "\x03\x1c\x03\x1c"), 0);
}

// kvdbm's sysop at a cooked terminal: Ctrl-C ends the run through its exit.
TEST(StopSignals, TypedBreakKeyStopsTheManager) {
  EXPECT_EQ(noteOfTypedKeys(PosixStopSignals::BreakKeys::kStop, "\x03"), SIGINT);
}

}  // namespace
}  // namespace korva::platform
