/*
 * Turns a platform error code and a path into one message in two wordings: both start out the
 * same, and only the told one may gain an explanation.
 */
#include "door/io/error_line.h"

#include "platform/files.h"

namespace korva::door {

namespace {

std::string reasonText(int code) {
  switch (code) {
    case platform::kFileNotFound:
      return " (File not found)";
    case platform::kNoSuchUnit:
      return " (Device unavailable)";
    case platform::kPathNotFound:
      return " (Drive or Path not found)";
    case platform::kSharingViolation:
      return " (Locked by another process)";
    default:
      return " (Error reading file) (" + std::to_string(code) + ")";
  }
}

}  // namespace

ErrorLine fileErrorLine(const std::string& path, int error, const std::string& more,
                        const ProgramDirectory& programDir) {
  ErrorLine line;
  line.shown = "Error: " + path + reasonText(error);
  line.told = line.shown;
  const bool notFound = error == platform::kFileNotFound || error == platform::kPathNotFound;
  // Only one explanation is added, and `more` goes first. The rfind from 0 can match only at the
  // start of the path, and an empty directory would match every path, so it is ruled out
  // beforehand.
  if (!more.empty()) {
    line.told += ": " + more;
  } else if (notFound && !programDir.path.empty() && path.rfind(programDir.path, 0) == 0) {
    line.told += ": " + programDir.why;
  }
  return line;
}

}  // namespace korva::door
