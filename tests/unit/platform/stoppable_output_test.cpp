// Standard output that a stop signal cuts short and that tells why a write
// fell short: on a pipe that is read, one nobody reads, one whose reader
// went away, and a full disk.
#include "platform/stoppable_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ostream>
#include <string>
#include <thread>

#include "support/fake_stop_signals.h"

namespace korva::platform {
namespace {

using Fault = StoppableOutput::Fault;

struct Pipe {
  Pipe() { EXPECT_EQ(::pipe2(fd, O_CLOEXEC), 0); }
  ~Pipe() {
    for (int f : fd)
      if (f >= 0) ::close(f);
  }
  void closeReader() {
    ::close(fd[0]);
    fd[0] = -1;
  }
  int fd[2]{-1, -1};
};

// SIGPIPE ignored while it lives, as PosixStopSignals has it.
struct NoPipeSignal {
  NoPipeSignal() { saved = std::signal(SIGPIPE, SIG_IGN); }
  ~NoPipeSignal() { std::signal(SIGPIPE, saved); }
  void (*saved)(int);
};

TEST(StoppableOutput, WritesArriveWholeAndInOrder) {
  Pipe pipe;
  std::string arrived;
  std::thread reader([&] {
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe.fd[0], buffer, sizeof buffer)) > 0;) arrived.append(buffer, n);
  });
  std::string expected;
  {
    test::FakeStopSignals stops;
    StoppableOutput output(&stops, pipe.fd[1]);
    std::ostream out(&output);
    for (int i = 0; i < 2000; ++i) {
      const std::string line = "line " + std::to_string(i) + "\n";
      out << line;
      expected += line;
    }
    const std::string block(3 << 20, 'b');  // larger than the pipe and the gathering
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
    expected += block;
    out << "end\n" << std::flush;
    expected += "end\n";
    EXPECT_TRUE(out);
    EXPECT_EQ(output.fault(), Fault::kNone);
  }
  ::close(pipe.fd[1]);
  pipe.fd[1] = -1;
  reader.join();
  EXPECT_TRUE(arrived == expected);
}

// The reader holds the pipe and never reads; the stop has come, and the
// write waits for room.
TEST(StoppableOutput, AStopEndsAWriteThatWaitsForAReaderWhoDoesNotRead) {
  Pipe pipe;
  test::FakeStopSignals stops;
  stops.signal = SIGTERM;
  StoppableOutput output(&stops, pipe.fd[1]);
  std::ostream out(&output);
  const std::string block(1 << 20, 'x');  // far more than the pipe holds
  out.write(block.data(), static_cast<std::streamsize>(block.size()));
  out.flush();
  EXPECT_FALSE(out);
  EXPECT_EQ(output.fault(), Fault::kStopped);
  std::string reason;
  EXPECT_EQ(outputFault(out, reason), Fault::kStopped);
  // Nothing more is written once stopped.
  out.clear();
  out << "more" << std::flush;
  EXPECT_FALSE(out);
  // The write left behind ends once the reader reads what it was given.
  char buffer[65536];
  for (size_t left = block.size(); left > 0;) {
    const ssize_t n = ::read(pipe.fd[0], buffer, std::min(sizeof buffer, left));
    ASSERT_GT(n, 0);
    left -= static_cast<size_t>(n);
  }
}

TEST(StoppableOutput, TellsAReaderThatWentAwayFromAFullDisk) {
  NoPipeSignal quiet;
  {
    Pipe pipe;
    pipe.closeReader();
    StoppableOutput output(nullptr, pipe.fd[1]);
    std::ostream out(&output);
    out << "text" << std::flush;
    std::string reason;
    EXPECT_EQ(outputFault(out, reason), Fault::kReaderGone);
  }
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  {
    StoppableOutput output(nullptr, full);
    std::ostream out(&output);
    out << "text" << std::flush;
    std::string reason;
    EXPECT_EQ(outputFault(out, reason), Fault::kFailed);
    EXPECT_EQ(reason, "no space left on device");
  }
  ::close(full);
  // A stream of another kind failed for no reason it can tell.
  std::ostream none(nullptr);
  none << "x";
  std::string reason = "left over";
  EXPECT_EQ(outputFault(none, reason), Fault::kFailed);
  EXPECT_EQ(reason, "");
}

// Blocks handed over are the writing thread's until written: the buffer
// that comes back is filled again at once, while a reader that reads
// slowly has not taken the block before it. A file, which a write that
// does not wait may not support, gets the same bytes in the same order.
TEST(StoppableOutput, HandedOverBlocksArriveAsTheyWereWhenHandedOver) {
  const std::string expected = "head\n" + std::string(1 << 20, 'a') + std::string(1 << 20, 'c') +
                               std::string(1000, 'e') + "tail\n";
  auto handBlocks = [](std::ostream& out) {
    out << "head\n";
    std::string block(1 << 20, 'a');
    EXPECT_TRUE(handOver(out, block, block.size()));
    block.assign(1 << 20, 'c');  // the buffer that came back
    EXPECT_TRUE(handOver(out, block, block.size()));
    block.assign(4000, 'e');
    EXPECT_TRUE(handOver(out, block, 1000));  // the first 1000 bytes only
    out << "tail\n" << std::flush;
    EXPECT_TRUE(out);
  };
  {
    Pipe pipe;
    std::string arrived;
    std::thread reader([&] {
      char buffer[4096];
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      for (ssize_t n; (n = ::read(pipe.fd[0], buffer, sizeof buffer)) > 0;)
        arrived.append(buffer, n);
    });
    {
      test::FakeStopSignals stops;
      StoppableOutput output(&stops, pipe.fd[1]);
      std::ostream out(&output);
      handBlocks(out);
    }
    ::close(pipe.fd[1]);
    pipe.fd[1] = -1;
    reader.join();
    EXPECT_TRUE(arrived == expected);
  }
  std::string path = ::testing::TempDir() + "stoppable-XXXXXX";
  const int file = ::mkstemp(path.data());
  ASSERT_GE(file, 0);
  ::unlink(path.c_str());
  {
    StoppableOutput output(nullptr, file);
    std::ostream out(&output);
    handBlocks(out);
  }
  std::string written(expected.size() + 1, '\0');
  written.resize(static_cast<size_t>(::pread(file, written.data(), written.size(), 0)));
  ::close(file);
  EXPECT_TRUE(written == expected);
}

}  // namespace
}  // namespace korva::platform
