// A remote caller's door over the test doubles, with a transfer log open,
// for the tests of the listings and reports.
#pragma once

#include <string>

#include "door/door.h"
#include "support/forwarding_files.h"
#include "support/test_platform.h"

namespace korva::door {

constexpr const char* kLogPath = "C:\\PCB\\DOWNLOAD.TXT";

// Counts the reads that reach the files.
class CountingFiles : public test::ForwardingFiles {
 public:
  explicit CountingFiles(platform::Files& files) : ForwardingFiles(files) {}
  int read(int handle, char* data, size_t size, size_t& done) override {
    ++reads;
    return ForwardingFiles::read(handle, data, size, done);
  }
  int reads = 0;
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
  test::TestPlatform fakes;
  CountingFiles files{fakes.files};
  TickingClock clock{fakes.clock};
  platform::Platform platform{files,      clock,         fakes.display, fakes.keyboard,
                              fakes.link, fakes.printer, fakes.system,  fakes.waiter};
  Door door{platform};

  ListingDoor() {
    Session& s = door.session;
    s.localSession = false;
    s.ansiCapable = false;
    s.linkOpen = true;
    s.pageLength = 23;
    s.keyboardTimeoutMinutes = 10;
    s.programDir = "C:\\KORVA\\";
    s.callerLogPath = "C:\\PCB\\CALLER";
    s.config.transferLogPath = kLogPath;
    fakes.files.addFile(s.callerLogPath, "");
    fakes.link.isOpen = true;
    setUp();
    door.terminal.startClock(600);
  }

  // After a change of the session's values of the caller.
  void setUp() { door.setUpTerminal(); }

  // Opens `log` as the run's transfer log; `length` is what start-up took.
  void openLog(const std::string& log, int64_t length = -1) {
    Session& s = door.session;
    fakes.files.addFile(kLogPath, log);
    s.transferLogHandle = door.files.openFile(kLogPath, 0, 4);
    s.transferLogOpen = true;
    s.transferLogLength = length < 0 ? static_cast<int64_t>(log.size()) : length;
  }

  // The caller types `text` (each answer ends in CR).
  void callerTypes(const std::string& text) { fakes.link.receive(text); }
  std::string sent() { return fakes.link.takeSent(); }
  std::string callerLog() { return *fakes.files.contents(door.session.callerLogPath); }
};

}  // namespace korva::door
