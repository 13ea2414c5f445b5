// A failure that nothing in a run expected (an exception out of the files,
// on the run's thread or on one of its workers) ends kvdbm through its own
// exit: the message, status 1, KORVA.DBM removed, no work file left and
// KORVA.DAT as it was; never std::terminate.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <stdexcept>

#include "manager/commands.h"
#include "manager/common_exit.h"
#include "manager/manager_fixture.h"
#include "manager/startup.h"
#include "manager/update_log_generator.h"
#include "support/forwarding_files.h"

namespace korva::manager {
namespace {

// Files whose one call on one file throws what `fail` throws.
class ThrowingFiles : public test::ForwardingFiles {
 public:
  enum class Call { kLength, kReadAt, kWrite };
  using ForwardingFiles::ForwardingFiles;

  Call call = Call::kLength;
  std::string file;  // the end of its path
  std::function<void()> fail;

  int open(const std::string& path, int access, int share, int& handle) override {
    const int result = ForwardingFiles::open(path, access, share, handle);
    std::lock_guard<std::mutex> lock(mutex_);
    if (result == 0) names_[handle] = path;
    return result;
  }
  int lockExclusive(const std::string& path, int& handle) override {
    const int result = ForwardingFiles::lockExclusive(path, handle);
    std::lock_guard<std::mutex> lock(mutex_);
    if (result == 0) names_[handle] = path;
    return result;
  }
  int close(int handle) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      names_.erase(handle);
    }
    return ForwardingFiles::close(handle);
  }
  // What the end of the process does: every file it left open is closed.
  void closeAll() {
    while (!names_.empty()) close(names_.begin()->first);
  }
  int length(int handle, int64_t& size) override {
    failOn(Call::kLength, handle);
    return ForwardingFiles::length(handle, size);
  }
  int readAt(int handle, int64_t offset, char* data, size_t size, size_t& done) override {
    failOn(Call::kReadAt, handle);
    return ForwardingFiles::readAt(handle, offset, data, size, done);
  }
  int write(int handle, const char* data, size_t size, size_t& done) override {
    failOn(Call::kWrite, handle);
    return ForwardingFiles::write(handle, data, size, done);
  }

 private:
  void failOn(Call c, int handle) {
    std::string path;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      path = names_[handle];
    }
    if (c == call && path.size() >= file.size() &&
        path.compare(path.size() - file.size(), file.size(), file) == 0)
      fail();
  }
  std::mutex mutex_;
  std::map<int, std::string> names_;
};

std::string text(std::string s, size_t position, const std::string& value) {
  return s.replace(position - 1, value.size(), value);
}

// KORVA.CNF with the fields an /UPDATE under /EVENT reads (1-based
// positions): format 22, database type 3, the log C:\KV\DOWNLOAD.TXT.
std::string updateConfig() {
  std::string s(1125, '\0');
  s[0] = 22;
  s[21] = 3;
  return text(s, 1042, "C:\\KV\\DOWNLOAD.TXT");
}

// The host's main configuration, its caller log C:\PCB\CALLER.
std::string hostConfig() {
  std::string s;
  for (int n = 1; n <= 120; ++n) s += (n == 30 ? std::string("C:\\PCB\\CALLER") : "L") + "\r\n";
  return s;
}

class UnexpectedFailure : public test::ManagerTest {
 protected:
  UnexpectedFailure() {
    tp.files.addFile("KORVA.CNF", updateConfig());
    tp.files.addFile("C:\\PCB\\PCBOARD.DAT", hostConfig());
    tp.files.addFile("C:\\PCB\\CALLER", "");
    tp.system.env["PCBDAT"] = "C:\\PCB\\PCBOARD.DAT";
    tp.system.processors = 4;
    tp.clock.set({2030, 6, 1, 3, 0, 0});  // after every line of the log
    // Several stretches, so that workers read the log.
    tp.files.addFile("C:\\KV\\DOWNLOAD.TXT",
                     update_test::generateLog({7, 5000, 60000, 0, false, false, false}));
    tp.files.addFile("KORVA.DAT", update_test::generateDatabase(3, 2000));
  }

  // Runs `kvdbm /UPDATE /EVENT /NOBAK` as main runs it; its exit status.
  int runUpdateOn(platform::Files& files) {
    platform::Platform p{files,   tp.clock,   display,   tp.keyboard,
                         tp.link, tp.printer, tp.system, tp.waiter};
    ManagerRun m(p, &stops, parseCommandLine({"/UPDATE /EVENT /NOBAK"}));
    const int status = runToEnd(m, [&] {
      return runManager(m, {runUpdate, runPurge, runTop, runNewDate, nullptr});
    });
    return status;
  }
};

TEST_F(UnexpectedFailure, EndsThroughTheCommonExitFromAnyThread) {
  using Call = ThrowingFiles::Call;
  const struct {
    const char* where;
    Call call;
    const char* file;
    std::function<void()> fail;
    std::string message;
  } cases[] = {
      {"the log's length, on the run's thread", Call::kLength, "DOWNLOAD.TXT",
       [] { throw std::runtime_error("the disk went away"); },
       "Internal error: the disk went away"},
      {"the log, read by the workers", Call::kReadAt, "DOWNLOAD.TXT",
       [] { throw std::runtime_error("a sector went bad"); }, "Internal error: a sector went bad"},
      {"the new database, written by its own thread", Call::kWrite, "KORVA.TMP",
       [] { throw std::bad_alloc(); }, "Internal error: not enough memory"},
  };
  const std::string before = *tp.files.contents("KORVA.DAT");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    ThrowingFiles files(tp.files);
    files.call = c.call;
    files.file = c.file;
    files.fail = c.fail;
    tp.system.failures.clear();
    EXPECT_EQ(runUpdateOn(files), kExitFailed);
    files.closeAll();
    EXPECT_FALSE(tp.files.exists("KORVA.DBM"));
    EXPECT_FALSE(tp.files.exists("KORVA.TMP"));
    EXPECT_TRUE(tp.files.contents("KORVA.DAT") == before);
    EXPECT_EQ(lastMessage(), c.message);
    ASSERT_FALSE(tp.system.failures.empty());
    EXPECT_EQ(tp.system.failures.back(), "kvdbm: " + c.message);
    EXPECT_NE(tp.files.contents("C:\\PCB\\CALLER")->find(c.message), std::string::npos)
        << *tp.files.contents("C:\\PCB\\CALLER");
  }
  // Nothing is left in the way of the next run.
  EXPECT_EQ(runUpdateOn(tp.files), kExitDone);
  EXPECT_TRUE(tp.files.contents("KORVA.DAT") != before);
}

}  // namespace
}  // namespace korva::manager
