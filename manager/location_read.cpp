/*
 * Words a failed read and picks its exit status, testing the newer layout before the error number
 * in each case, because a file of a newer layout may have been read with error 0.
 */
#include "manager/location_read.h"

#include "common/file_failure.h"
#include "common/program_exit.h"
#include "common/text_ops.h"

namespace korva::manager {

std::string LocationRead::failureLine(const std::string& path) const {
  if (newerLayout) return "Index file of a newer layout : " + path;
  return FileFailure{error, path}.message();
}

std::string LocationRead::reasonLine(const std::string& path) const {
  if (newerLayout) return failureLine(path);
  return FileFailure{error, path, "read"}.line(path);
}

int LocationRead::failureStatus() const {
  if (newerLayout) return kExitRefused;
  return error == platform::kSharingViolation ? kExitBusy : kExitFailed;
}

}  // namespace korva::manager
