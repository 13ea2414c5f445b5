#include "platform/posix_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace korva::platform {
namespace {

std::string executable() {
  char path[PATH_MAX];
  // readlink adds no terminating null, so the string is built from the returned length.
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

int64_t memAvailable() {
  std::ifstream meminfo("/proc/meminfo");
  std::string line;
  while (std::getline(meminfo, line)) {
    if (line.rfind("MemAvailable:", 0) == 0) {
      std::istringstream fields(line.substr(13));
      int64_t kib = 0;
      fields >> kib;
      return kib * 1024;
    }
  }
  // Reached when /proc/meminfo gave no MemAvailable line; counts free pages only, without the
  // cache the kernel could reclaim.
  long pages = ::sysconf(_SC_AVPHYS_PAGES);
  long size = ::sysconf(_SC_PAGESIZE);
  return pages > 0 && size > 0 ? static_cast<int64_t>(pages) * size : 0;
}

std::string firstArgument() {
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  std::string argv0;
  // The arguments are separated by null bytes, so reading up to the first one yields argv[0]
  // alone.
  std::getline(cmdline, argv0, '\0');
  return argv0;
}

std::string currentDirectory() {
  char path[PATH_MAX];
  return ::getcwd(path, sizeof path) != nullptr ? path : "";
}

// KORVA.CNF in `dir`, in any case, as the programs find it.
bool holdsConfigFile(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(d)) {
    if (::strcasecmp(entry->d_name, "KORVA.CNF") == 0) found = true;
  }
  ::closedir(d);
  return found;
}

}  // namespace

PosixSystem::PosixSystem() {
  invoked_ = firstArgument();
  if (invoked_.empty()) invoked_ = executable();
  directory_ = findProgramDirectory("");
}

ProgramDirectory findProgramDirectory(const std::string& configPath,
                                      const std::string& commandLineDirectory) {
  ProgramDirectoryFacts facts;
  facts.commandLineDirectory = commandLineDirectory;
  const char* setting = std::getenv(kProgramDirVariable);
  facts.setting = setting != nullptr ? setting : "";
  facts.configPath = configPath;
  facts.currentDirectory = currentDirectory();
  if (facts.currentDirectory.empty()) facts.currentDirectory = ".";
  // Only a link started by its own path: a name found through PATH is the
  // installed program, and so is a link to it in a directory of programs
  // (/usr/local/bin, made by stow and the like), which holds no KORVA.CNF.
  const std::string argv0 = firstArgument();
  struct stat st {};
  if (argv0.find('/') != std::string::npos && ::lstat(argv0.c_str(), &st) == 0 &&
      S_ISLNK(st.st_mode)) {
    const std::string dir = argv0.substr(0, argv0.rfind('/'));
    const std::string linkDir = dir.empty() ? "/" : dir;
    if (holdsConfigFile(linkDir)) facts.linkDirectory = linkDir;
  }
  return chooseProgramDirectory(facts);
}

std::string PosixSystem::getEnv(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value != nullptr ? value : "";
}

std::string enterDirectory(const ProgramDirectory& directory) {
  if (::chdir(directory.path.c_str()) == 0) return "";
  return "cannot work in " + directory.described() + " (" + std::strerror(errno) + ")";
}

std::string PosixSystem::currentDirectory() { return korva::platform::currentDirectory(); }

std::string PosixSystem::programName() const { return invoked_.substr(invoked_.rfind('/') + 1); }

int64_t PosixSystem::freeMemory() {
  int64_t available = memAvailable();
  struct rlimit limit {};
  // RLIM_INFINITY is ruled out before the cast, which would make it -1 and so the smaller value.
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      static_cast<int64_t>(limit.rlim_cur) < available) {
    available = static_cast<int64_t>(limit.rlim_cur);
  }
  return available;
}

int PosixSystem::usableProcessors() {
  // The affinity mask, not the machine's count: under `taskset` or a
  // container's CPU set the program has only those.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(1, CPU_COUNT(&set));
}

int PosixSystem::runProgram(const std::string& program, const std::vector<std::string>& args,
                            const ProgramStreams& streams) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // Standard input and output may be the caller's link, which the host
    // takes back after the door: unless the caller's link is handed over on
    // purpose, the program neither reads his keys nor writes to his screen.
    const int null = open("/dev/null", O_RDWR);
    const int input = streams.input >= 0 ? streams.input : null;
    const int output = streams.output >= 0 ? streams.output : null;
    if (input >= 0) dup2(input, STDIN_FILENO);
    if (output >= 0) dup2(output, STDOUT_FILENO);
    if (standardErrorIsCallerLink_ && null >= 0) dup2(null, STDERR_FILENO);
    if (null > STDERR_FILENO) close(null);
    // A descriptor handed over keeps its blocking mode for the program.
    for (int fd : {STDIN_FILENO, STDOUT_FILENO}) {
      const int flags = fcntl(fd, F_GETFL);
      if (flags >= 0 && (flags & O_NONBLOCK) != 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    execvp(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (!WIFEXITED(status)) return -1;
  return WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status);
}

void PosixSystem::reportFailure(const std::string& line) {
  if (standardErrorIsCallerLink_) return;
  if (holding_) {
    held_.push_back(line);
  } else {
    writeLine(line);
  }
}

void PosixSystem::writeLine(const std::string& line) {
  const std::string text = line + "\n";
  // One write, so that lines of programs sharing a log do not interleave.
  ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
  (void)ignored;
}

void PosixSystem::setStandardErrorIsCallerLink(bool isLink) {
  standardErrorIsCallerLink_ = isLink;
  if (isLink) held_.clear();
}

void PosixSystem::releaseFailureLines() {
  holding_ = false;
  for (const std::string& line : held_) {
    if (!standardErrorIsCallerLink_) writeLine(line);
  }
  held_.clear();
}

}  // namespace korva::platform
