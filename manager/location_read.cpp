/*
 * Turns an unreadable place into its message and exit status.
 */
#include "manager/location_read.h"

#include "common/program_exit.h"
#include "common/text_ops.h"

namespace korva::manager {

std::string LocationRead::failureLine(const std::string& path) const {
  if (newerLayout) return "Index file of a newer layout : " + path;
  return "Error " + intToText(error) + " : " + path;
}

int LocationRead::failureStatus() const {
  // Tested first, as in failureLine: such a read may carry error 0, which names no failure.
  if (newerLayout) return kExitRefused;
  return error == platform::kSharingViolation ? kExitBusy : kExitFailed;
}

}  // namespace korva::manager
