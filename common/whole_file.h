// Reading a small file whole through the file services: settings files,
// drop files, lists of names.
#pragma once

#include <cstddef>
#include <string>

#include "common/file_services.h"

namespace korva {

// Opens `path` read-only, denying nothing, and reads up to `limit` bytes of
// it into `bytes` (emptied first). False when the open or the read failed;
// fileError then still holds that failure's number although the file has
// been closed, and a short read keeps the bytes it got.
bool readWholeFile(FileServices& files, const std::string& path, std::string& bytes,
                   size_t limit = std::string::npos);

}  // namespace korva
