/*
 * Translates the platform's error numbers into short phrases, which FileFailure::line puts in
 * parentheses between the number and the action that failed.
 */
#include "common/file_failure.h"

#include "platform/files.h"

namespace korva {

// Phrases are lower case without a full stop because they land inside a longer sentence. Each case
// returns at once, so none runs into the next, and a new error number needs its own case here to
// get its own words.
std::string fileErrorWords(int code) {
  switch (code) {
    case platform::kWriteFault:
      return "write fault";
    case platform::kPrinterOutOfPaper:
      return "printer out of paper";
    case platform::kBadHandle:
      return "file not open";
    case platform::kFileNotFound:
      return "file not found";
    case platform::kDeviceIoError:
      return "input/output error";
    case platform::kDiskFull:
      return "disk full";
    case platform::kReadPastEnd:
      return "file shorter than expected";
    case platform::kNoSuchUnit:
      return "no such device";
    case platform::kWriteProtected:
      return "read-only file system";
    case platform::kDriveNotReady:
      return "drive not ready";
    case platform::kUnknownMedium:
      return "unknown medium";
    case platform::kNotSameDevice:
      return "not the same device";
    case platform::kAccessDenied:
      return "permission denied";
    case platform::kPathNotFound:
      return "directory not found";
    case platform::kInvalidDrive:
      return "drive not in DRIVES.MAP";
    case platform::kTooManyFiles:
      return "too many open files";
    case platform::kBadAccessOrShare:
      return "bad access mode";
    case platform::kZeroLengthTransfer:
      return "line longer than the read buffer";
    case platform::kLockViolation:
      return "part of the file locked";
    case platform::kSharingViolation:
      return "in use by another program";
  }
  // Reached by each number without a case above, so the caller gets non-empty words even for a
  // code this table does not know.
  return "system error";
}

}  // namespace korva
