// Drive letters as a sysop lists them ("C-F,H": capitals and ranges of
// capitals, every other character ignored), read once from the host's
// configuration.
#pragma once

#include <bitset>
#include <string_view>

namespace korva::door {

class DriveSet {
 public:
  DriveSet() = default;
  explicit DriveSet(std::string_view list);

  // `drive` in either case; false for anything but a letter.
  bool contains(char drive) const;
  bool empty() const { return drives_.none(); }

 private:
  std::bitset<26> drives_;
};

}  // namespace korva::door
