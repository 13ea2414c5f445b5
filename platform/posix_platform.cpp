#include "platform/posix_platform.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/posix_keyboard.h"
#include "platform/terminal_display.h"
#include "platform/terminal_settings.h"

namespace korva::platform {
namespace {

// The keyboard of a run with no console: nobody types.
class NoKeyboard : public Keyboard {
 public:
  int readKey() override { return 0; }
  void flush() override {}
};

}  // namespace

PosixPlatform::PosixPlatform(Link& link, const PosixPlatformOptions& options) : link_(link) {
  EnvLookup getEnv = [this](const std::string& name) { return system_.getEnv(name); };
  const std::string mapDirectory =
      options.filesInCurrentDirectory && getEnv(kProgramDirVariable).empty()
          ? "."
          : system_.programDirectory();
  files_ = std::make_unique<PosixFiles>(
      DosPathMap(loadDriveMap(mapDirectory + "/" + kDriveMapFileName, getEnv)));
  printer_ = std::make_unique<PosixPrinter>(getEnv);
  waiter_.watchLink(link_);
  openConsole(options);
}

PosixPlatform::~PosixPlatform() {
  keyboard_.reset();  // puts the terminal's settings back
  display_.reset();
  if (consoleFd_ >= 0) ::close(consoleFd_);
}

void PosixPlatform::openConsole(const PosixPlatformOptions& options) {
  std::string path = options.consolePath;
  if (path.empty()) path = system_.getEnv(kConsoleVariable);
  if (path.empty() && options.consoleOnStandardOutput) {
    // Not /dev/tty: a program started in a new session (setsid, some job
    // runners) has no controlling terminal, yet its output is a terminal.
    const char* name = ::isatty(STDOUT_FILENO) ? ::ttyname(STDOUT_FILENO) : nullptr;
    if (name != nullptr) consoleFd_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (consoleFd_ < 0 && name != nullptr) consoleFd_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    path = "none";
  }
  if (path.empty() && !options.stdioIsCallerLink && ::isatty(STDOUT_FILENO)) path = "/dev/tty";
  if (!path.empty() && path != "none") {
    consoleFd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  if (consoleFd_ < 0) {
    display_ = std::make_unique<HeadlessDisplay>();
    keyboard_ = std::make_unique<NoKeyboard>();
    return;
  }
  EnvLookup getEnv = [this](const std::string& name) { return system_.getEnv(name); };
  const bool utf8 = localeIsUtf8(getEnv);
  const int adapter = adapterClassFor(getEnv);
  display_ =
      std::make_unique<TerminalDisplay>(consoleFd_, RenderOptions{utf8, adapter != 1}, adapter);
  keyboard_ = std::make_unique<PosixKeyboard>(consoleFd_, utf8, clock_, waiter_);
}

Platform PosixPlatform::platform() {
  return Platform{*files_, clock_, *display_, *keyboard_, link_, *printer_, system_, waiter_};
}

}  // namespace korva::platform
