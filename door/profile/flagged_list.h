// The node's list of files flagged for download in this call (FLIST.n):
// records of 129 bytes whose bytes 67 to 78 hold a blank-padded file name.
#pragma once

#include <string>

#include "common/file_services.h"

namespace korva::door {

// True when a whole record of the list names the file, in any case (a name
// longer than the field is never in it). A missing list holds nothing.
bool isInFlaggedList(FileServices& files, const std::string& listPath, const std::string& name);

}  // namespace korva::door
