// Every file a host path index file names, with the download path it gives
// the file (the layout: door/profile/path_index_file.h).
#pragma once

#include <string>
#include <vector>

namespace korva {
class FileServices;
}

namespace korva::manager {

struct IndexedFile {
  std::string name;       // "NAME.EXT" (no dot without an extension)
  std::string directory;  // the path the index gives, trimmed
};

struct IndexRead {
  int error = 0;             // the file's error number; 53 or 76 when it is not there
  bool newerLayout = false;  // the host's newer layout, which is not read
};

// Appends the index file's entries to `files`. A file that is not there adds
// nothing; entries past the file's end are not there either.
IndexRead readPathIndexEntries(FileServices& files, const std::string& path,
                               std::vector<IndexedFile>& out);

}  // namespace korva::manager
