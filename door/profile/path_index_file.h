// The door's lookup in a host path index file (the layout:
// common/path_index.h), named by "%" lines of a download path list.
#pragma once

#include <string>

#include "common/file_services.h"
#include "common/path_index.h"

namespace korva::door {

// The download path the index file gives for the name (in any case), or ""
// when the file cannot be read or does not hold the name. The search starts
// at the first entry of the name's letter and ends where the entries have
// passed it. The index holds 8.3 names only: a longer name, or one of
// several dots, is never in it (the list's plain paths find it).
std::string lookUpPathIndex(FileServices& files, const std::string& indexPath,
                            const std::string& name);

}  // namespace korva::door
