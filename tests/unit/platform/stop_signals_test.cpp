// The signals that end the door, in child processes: a noted signal stays
// noted for the process that got it.
#include "platform/stop_signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>

namespace korva::platform {
namespace {

// Runs `child` in a new process and returns its exit status (-1 when it
// did not exit by itself).
template <typename F>
int inChild(F child) {
  const pid_t pid = fork();
  if (pid == 0) _exit(child());
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StopSignals, EachIsNotedAndTheProcessLivesOn) {
  for (int signal : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) {
    EXPECT_EQ(inChild([&] {
                installStopSignals();
                if (stopSignal() != 0) return 10;
                kill(getpid(), signal);
                kill(getpid(), SIGTERM);  // the first one stays the one noted
                if (stopSignal() != signal) return 11;
                return kill(getpid(), SIGPIPE) == 0 ? 0 : 12;
              }),
              0)
        << signal;
  }
}

// A caller's terminal before it is raw: Ctrl-C and Ctrl-\ raise signals at
// the door, which must neither die of them nor take them as the end.
TEST(StopSignals, BreakKeysOfACookedTerminalReachNothing) {
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    installStopSignals();
    (void)!write(STDOUT_FILENO, "ready\n", 6);
    char c = 0;
    // The parent types Ctrl-C and Ctrl-\, then a line: the line arrives,
    // and the break keys were no signal that ends the run.
    while (read(STDIN_FILENO, &c, 1) == 1 && c != '\n') {
    }
    if (stopSignal() != 0) _exit(20);
    kill(getpid(), SIGINT);  // sent by a process: that one ends the run
    _exit(stopSignal() == SIGINT ? 0 : 21);
  }
  std::string seen;
  char buffer[256];
  pollfd in{master, POLLIN, 0};
  while (seen.find("ready") == std::string::npos && poll(&in, 1, 5000) > 0) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<size_t>(n));
  }
  ASSERT_NE(seen.find("ready"), std::string::npos);
  termios t{};
  ASSERT_EQ(tcgetattr(master, &t), 0);
  ASSERT_TRUE(t.c_lflag & ISIG);  // a cooked terminal: these keys are signals
  ASSERT_EQ(write(master, "\x03\x1c", 2), 2);
  usleep(100000);
  ASSERT_EQ(write(master, "done\n", 5), 5);
  int status = -1;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  close(master);
}

}  // namespace
}  // namespace korva::platform
