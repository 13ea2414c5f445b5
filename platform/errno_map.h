// The DOS error number for a failed POSIX call.
#pragma once

#include <string>

namespace korva::platform {

// `err` is the errno of a call on `nativePath` (empty when none). ENOENT is
// 53 when the directory holding the path exists and 76 when it does not.
int dosErrorFromErrno(int err, const std::string& nativePath = "");

}  // namespace korva::platform
