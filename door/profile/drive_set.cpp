#include "door/profile/drive_set.h"

#include "common/text_ops.h"

namespace korva::door {

namespace {

bool isCapital(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

DriveSet::DriveSet(std::string_view list) {
  for (size_t i = 0; i < list.size(); ++i) {
    const char first = list[i];
    if (!isCapital(first)) continue;
    drives_.set(static_cast<size_t>(first - 'A'));
    // A range names every letter from its first to its last; one that runs
    // backwards names its first alone.
    if (i + 2 < list.size() && list[i + 1] == '-' && isCapital(list[i + 2])) {
      for (char c = first; c <= list[i + 2]; ++c) drives_.set(static_cast<size_t>(c - 'A'));
    }
  }
}

bool DriveSet::contains(char drive) const {
  const char upper = upperChar(drive);
  return isCapital(upper) && drives_.test(static_cast<size_t>(upper - 'A'));
}

}  // namespace korva::door
