#include "platform/posix_platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix_keyboard.h"
#include "platform/terminal_settings.h"

namespace korva::platform {
namespace {

// The keyboard of a run with no console: nobody types.
class NoKeyboard : public Keyboard {
 public:
  int readKey() override { return 0; }
  void flush() override {}
  bool ended() override { return true; }
};

// Two descriptors on one file: the same terminal or device, or the same
// socket, pipe or file.
bool sameFile(int a, int b) {
  struct stat sa {
  }, sb{};
  if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0) return false;
  if (S_ISCHR(sa.st_mode) && S_ISCHR(sb.st_mode)) return sa.st_rdev == sb.st_rdev;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

PosixPlatform::PosixPlatform(Link& link, const PosixPlatformOptions& options)
    : link_(link),
      headless_(std::make_unique<HeadlessDisplay>()),
      noKeys_(std::make_unique<NoKeyboard>()),
      display_(*headless_),
      keyboard_(*noKeys_) {
  EnvLookup getEnv = [this](const std::string& name) { return system_.getEnv(name); };
  if (options.programDirectory) system_.setProgramDirectory(*options.programDirectory);
  const std::string mapDirectory = system_.programDirectory().driveMapDirectory;
  DriveMap drives = loadDriveMap(mapDirectory + "/" + kDriveMapFileName, getEnv);
  for (const std::string& warning : drives.warnings)
    system_.reportFailure(system_.programName() + ": " + warning);
  files_ = std::make_unique<PosixFiles>(DosPathMap(std::move(drives.drives)));
  printer_ = std::make_unique<PosixPrinter>(getEnv);
  waiter_.watchLink(link_);
  if (options.callerSocket >= 0 && sameFile(STDERR_FILENO, options.callerSocket)) {
    system_.setStandardErrorIsCallerLink(true);
  }
  openConsole(options);
}

PosixPlatform::~PosixPlatform() {
  dropConsole();  // puts the terminal's settings back
  system_.releaseFailureLines();
}

void PosixPlatform::openConsole(const PosixPlatformOptions& options) {
  std::string path = options.consolePath;
  std::string setting = "console";
  if (path.empty()) {
    path = system_.getEnv(kConsoleVariable);
    setting = kConsoleVariable;
  }
  if (path == "none") return;
  if (!path.empty()) {
    const int fd = openNamedTerminal(path, setting);
    if (fd >= 0) useTerminal(fd);
    return;
  }
  if (options.consoleOnStandardOutput && ::isatty(STDOUT_FILENO)) {
    // Not /dev/tty: a program started in a new session (setsid, some job
    // runners) has no controlling terminal, yet its output is a terminal.
    const char* name = ::ttyname(STDOUT_FILENO);
    int fd = name != nullptr ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    if (fd < 0) fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) return;
    onStandardIo_ = true;
    useTerminal(fd);
  }
}

int PosixPlatform::openNamedTerminal(const std::string& path, const std::string& setting) {
  const std::string program = system_.programName() + ": " + setting + " " + path;
  // No O_CREAT and no O_TRUNC: a mistyped path never makes or cuts a file.
  // O_NONBLOCK: neither a FIFO nor a line without carrier holds the open.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    system_.reportFailure(program + " cannot be opened (" + std::strerror(errno) +
                          "): running without a local screen");
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || !::isatty(fd)) {
    ::close(fd);
    system_.reportFailure(program + " is not a terminal: running without a local screen");
    return -1;
  }
  // A terminal it is: from here on writes wait for it as for any terminal.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

void PosixPlatform::useTerminal(int fd) {
  consoleFd_ = fd;
  EnvLookup getEnv = [this](const std::string& name) { return system_.getEnv(name); };
  const bool utf8 = localeIsUtf8(getEnv);
  const int adapter = adapterClassFor(getEnv);
  terminal_ =
      std::make_unique<TerminalDisplay>(consoleFd_, RenderOptions{utf8, adapter != 1}, adapter);
  display_.use(*terminal_);
  // A resized window is drawn again while the program waits for a key too.
  waiter_.afterEachWait([this] { terminal_->followResize(); });
  terminalKeys_ = std::make_unique<PosixKeyboard>(consoleFd_, utf8, clock_, waiter_);
  keyboard_.use(*terminalKeys_);
  // The screen is drawn where failure lines would land: they wait for it.
  if (sameFile(STDERR_FILENO, consoleFd_)) system_.holdFailureLines();
}

void PosixPlatform::dropConsole() {
  keyboard_.use(*noKeys_);
  display_.use(*headless_);
  waiter_.afterEachWait(nullptr);
  terminalKeys_.reset();
  terminal_.reset();
  if (consoleFd_ >= 0) ::close(consoleFd_);
  consoleFd_ = -1;
  onStandardIo_ = false;
}

void PosixPlatform::callerOnStandardIo() {
  if (sameFile(STDERR_FILENO, STDIN_FILENO) || sameFile(STDERR_FILENO, STDOUT_FILENO)) {
    system_.setStandardErrorIsCallerLink(true);
  }
  if (onStandardIo_) {
    // Nothing was drawn there yet: the host's files are read before the
    // first screen. The terminal's settings go back for the link to take.
    dropConsole();
    system_.releaseFailureLines();
  }
}

Platform PosixPlatform::platform() {
  return Platform{*files_, clock_, display_, keyboard_, link_, *printer_, system_, waiter_, *this};
}

}  // namespace korva::platform
