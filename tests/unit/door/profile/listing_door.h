// A remote caller's profile commands over the test doubles, with a transfer
// log open, for the tests of the listings and reports.
#pragma once

#include <string>

#include "door/profile/download_flags.h"
#include "door/profile/profile_values.h"
#include "support/door_builder.h"
#include "support/forwarding_files.h"
#include "support/test_platform.h"

namespace korva::door {

constexpr const char* kLogPath = "C:\\PCB\\DOWNLOAD.TXT";

// Counts the reads that reach the files, and can give the transfer log
// another length than it has: the one start-up took before the host cut it.
class CountingFiles : public test::ForwardingFiles {
 public:
  explicit CountingFiles(platform::Files& files) : ForwardingFiles(files) {}
  int open(const std::string& path, int access, int share, int& handle) override {
    const int error = ForwardingFiles::open(path, access, share, handle);
    if (error == 0 && path == kLogPath) logHandle = handle;
    return error;
  }
  int read(int handle, char* data, size_t size, size_t& done) override {
    ++reads;
    return ForwardingFiles::read(handle, data, size, done);
  }
  int length(int handle, int64_t& size) override {
    const int error = ForwardingFiles::length(handle, size);
    if (error == 0 && handle == logHandle && logLength >= 0) size = logLength;
    return error;
  }
  int reads = 0;
  int logHandle = -1;
  int64_t logLength = -1;
};

// The fake clock, taken on by `msPerLook` each time the monotonic time is
// read: a scan looks at it once per chunk, so chunks seem to take that long.
class TickingClock : public platform::Clock {
 public:
  explicit TickingClock(test::FakeClock& clock) : clock_(clock) {}
  platform::DateTime now() override { return clock_.now(); }
  int64_t monotonicMs() override {
    clock_.advanceMs(msPerLook);
    return clock_.monotonicMs();
  }
  int64_t msPerLook = 0;

 private:
  test::FakeClock& clock_;
};

struct ListingDoor {
  static CallerSetup caller() {
    CallerSetup c = plainCaller();
    c.line.keyboardTimeoutMinutes = 10;
    return c;
  }
  static ProfileSettings board() {
    ProfileSettings s = boardSettings();
    s.securityLevel = 0;
    s.config.databaseType = 1;
    s.config.profileLogMode = 0;
    s.modes = doorModesOf(s.config);
    return s;
  }

  test::TestPlatform fakes;
  CountingFiles files{fakes.files};
  TickingClock clock{fakes.clock};
  platform::Platform platform{files,      clock,         fakes.display, fakes.keyboard,
                              fakes.link, fakes.printer, fakes.system,  fakes.waiter};
  CommandDoor door{platform, caller(), board()};
  ProfileValues profile;
  DownloadFlags flags;

  ListingDoor() {
    fakes.files.addFile(door.caller.log.path, "");
    fakes.link.isOpen = true;
  }

  // Opens `log` as the run's transfer log; `length` is what start-up took.
  void openLog(const std::string& log, int64_t length = -1) {
    fakes.files.addFile(kLogPath, log);
    files.logLength = length;
    door.openLog();
  }

  // The caller types `text` (each answer ends in CR).
  void callerTypes(const std::string& text) { fakes.link.receive(text); }
  std::string sent() { return fakes.link.takeSent(); }
  std::string callerLog() { return *fakes.files.contents(door.caller.log.path); }
};

}  // namespace korva::door
