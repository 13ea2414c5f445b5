// File services that only the manager uses, on top of FileServices (which
// has the line reads, deletes, renames and sizes by name both programs use).
// Each sets fileError like the services it is built on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/file_services.h"
#include "platform/system.h"

namespace korva::manager {

enum class CopySide { kNone, kSource, kTarget };

struct CopyResult {
  int error = 0;  // 0 when the copy is complete
  CopySide failed = CopySide::kNone;
};

// Copies `source` (opened read-only, compatibility sharing) over `target` in
// blocks of `bufferSize`, replacing the target whole through the file
// `temporary` (FileReplacement); the copy gets the source's date and time. A
// failure says which side it was on and leaves the target as it was.
CopyResult copyFile(FileServices& files, const std::string& source, const std::string& target,
                    const std::string& temporary, size_t bufferSize);
// The same from a source that is already open (read from its start).
CopyResult copyOpenFile(FileServices& files, int sourceHandle, const std::string& source,
                        const std::string& target, const std::string& temporary, size_t bufferSize);

// Plain files matching `spec` (wildcards in its last part); directories do
// not count.
int64_t countFiles(FileServices& files, const std::string& spec);
// Stores the names of the plain files matching `spec`, upper-cased as DOS
// shows them and blank-padded to 12 (a longer name whole), into `table` from
// `firstIndex` on (the table grows when needed). Returns how many were
// stored.
int64_t listFileNames(FileServices& files, const std::string& spec, std::vector<std::string>& table,
                      size_t firstIndex);
// Free bytes of `drive` ("" = the current one); -1 with fileError on failure.
int64_t freeDiskSpace(FileServices& files, const std::string& drive);
// Bytes the program could still get.
int64_t largestFreeMemory(platform::System& system);

}  // namespace korva::manager
