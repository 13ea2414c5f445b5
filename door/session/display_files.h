// The display files a caller sees: the profile template INFO, the help file
// KVHLP and the menu KVMNU in the program directory, each taken in its
// security-level variant (KVHLP20) and then its language variant (the drop
// file's name suffix) when such a file exists.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace korva::door {

using FileExistsFn = std::function<bool(const std::string&)>;

struct DisplayFiles {
  std::string infoFile;
  std::string helpFile;
  std::string menuFile;
  bool menuFileExists = false;  // a variant of it was found, or KVMNU itself
};

DisplayFiles resolveDisplayFiles(const std::string& programDir, int32_t securityLevel,
                                 const std::string& nameSuffix, const FileExistsFn& exists);

}  // namespace korva::door
