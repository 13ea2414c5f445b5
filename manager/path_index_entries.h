// Every file a host path index file names, with the download path it gives
// the file (the layout: common/path_index.h).
#pragma once

#include <string>
#include <vector>

#include "common/path_index.h"

namespace korva::manager {

struct IndexedFile {
  std::string name;       // "NAME.EXT" (no dot without an extension)
  std::string directory;  // the path the index gives, trimmed
};

// Appends the index file's entries to `out`; entries past the file's end,
// and those whose path lies past it, are not there. Returns the error of a
// read that failed (0 when read to its end or to the end of the file).
int readPathIndexEntries(PathIndexFile& index, std::vector<IndexedFile>& out);

}  // namespace korva::manager
