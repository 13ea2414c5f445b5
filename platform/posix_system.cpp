#include "platform/posix_system.h"

#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace korva::platform {
namespace {

std::string executable() {
  char path[PATH_MAX];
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
  long pages = ::sysconf(_SC_AVPHYS_PAGES);
  long size = ::sysconf(_SC_PAGESIZE);
  return pages > 0 && size > 0 ? static_cast<int64_t>(pages) * size : 0;
}

}  // namespace

std::string withBackslashes(std::string nativePath) {
  for (char& c : nativePath) {
    if (c == '/') c = '\\';
  }
  return nativePath;
}

std::string PosixSystem::getEnv(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value != nullptr ? value : "";
}

std::string PosixSystem::programDirectory() {
  std::string dir = getEnv(kProgramDirVariable);
  if (dir.empty()) {
    std::string exe = executable();
    dir = exe.substr(0, exe.rfind('/'));
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string PosixSystem::programPath() {
  std::string exe = executable();
  std::string name = exe.substr(exe.rfind('/') + 1);
  return withBackslashes(programDirectory() + "/" + name);
}

int64_t PosixSystem::freeMemory() {
  int64_t available = memAvailable();
  struct rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      static_cast<int64_t>(limit.rlim_cur) < available) {
    available = static_cast<int64_t>(limit.rlim_cur);
  }
  return available;
}

}  // namespace korva::platform
