/*
 * Sorts the errno of a failed call into DOS error numbers by a single switch, with kOtherError for
 * values it does not list. ENOENT alone needs the path: its parent is looked up on disk at that
 * moment. That lookup may itself change errno, so the result rests on the value passed in.
 */
#include "platform/errno_map.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/files.h"

namespace korva::platform {
namespace {

bool parentIsDirectory(const std::string& nativePath) {
  // "X.DAT" and an empty path give ".", "/X.DAT" gives "/", since the cut at 0 would leave nothing
  // to look up, and "/a/X.DAT" gives "/a".
  size_t slash = nativePath.rfind('/');
  std::string parent = slash == std::string::npos ? "."
                       : slash == 0               ? "/"
                                                  : nativePath.substr(0, slash);
  struct stat st {};
  // stat follows symbolic links, so a link to a directory counts as one.
  return ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int dosErrorFromErrno(int err, const std::string& nativePath) {
  switch (err) {
    case 0:
      return kOk;
    case ENOENT:
      return parentIsDirectory(nativePath) ? kFileNotFound : kPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOTEMPTY:
    case EEXIST:
      return kAccessDenied;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return kDiskFull;
    case EXDEV:
      return kNotSameDevice;
    case EBADF:
      return kBadHandle;
    case EBUSY:
    case ETXTBSY:
      return kSharingViolation;
    case EAGAIN:  // a region another process locked
    case EDEADLK:
      return kLockViolation;
    case EROFS:
      return kWriteProtected;
    case ENXIO:
    case ENODEV:
      return kNoSuchUnit;
    case ENOMEDIUM:
      return kDriveNotReady;
    case EMEDIUMTYPE:
      return kUnknownMedium;
    case EIO:
      return kDeviceIoError;
    default:
      return kOtherError;
  }
}

}  // namespace korva::platform
