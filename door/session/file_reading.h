// Reading a small file whole through the file services.
#pragma once

#include <cstddef>
#include <string>

#include "common/file_services.h"

namespace korva::door {

// Opens `path` for reading, deny none, and reads up to `limit` bytes into
// `bytes`. False when the open or the read failed; fileError then still holds
// that failure's number although the file has been closed.
bool readFileBytes(FileServices& files, const std::string& path, std::string& bytes,
                   size_t limit = std::string::npos);

}  // namespace korva::door
