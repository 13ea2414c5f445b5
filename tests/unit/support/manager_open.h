// Whether kvdbm could take a file now: its compatibility-mode read/write
// open, which fails with 86 while a door holds the file.
#pragma once

#include <string>

#include "platform/files.h"

namespace korva::test {

inline bool managerCouldOpen(platform::Files& files, const std::string& path) {
  int handle = -1;
  if (files.open(path, platform::kReadWrite, platform::kCompatibility, handle) != 0) return false;
  files.close(handle);
  return true;
}

}  // namespace korva::test
