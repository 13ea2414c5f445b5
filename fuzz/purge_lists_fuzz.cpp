// What /PURGE reads of the host's files: a conference record, a download path
// list and a path index file. The input is a name to look for, then the
// record, the path list and the index file.
#include <cstdint>
#include <string>
#include <vector>

#include "common/conference_file.h"
#include "common/file_services.h"
#include "common/path_index.h"
#include "fuzz_input.h"
#include "manager/board_locations.h"
#include "manager/purge_locations.h"
#include "support/memory_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korva::fuzz::FuzzInput in(data, size);
  const std::string name = in.text(14);
  const std::string record = in.part();
  const std::string list = in.part();
  const std::string index = in.rest();

  // Each field comes out of its slot of the record, trimmed.
  if (korva::pathListFileOf(record).size() > 32 ||
      korva::downloadDirectoryOf(record, 0).size() > 25 ||
      korva::downloadDirectoryOf(record, 1).size() > 25)
    __builtin_trap();

  korva::test::MemoryFiles disk;
  disk.addFile("C:\\PCB\\DLPATH.LST", list);
  disk.addFile("C:\\PCB\\DLPATH.IDX", index);
  korva::FileServices files(disk);
  std::vector<std::string> locations;
  int overlong = 0;
  if (korva::manager::readPathList(files, "C:\\PCB\\DLPATH.LST", locations, overlong).error != 0)
    __builtin_trap();
  for (const std::string& location : locations)
    if (location.size() > korva::manager::kLocationLineLimit) __builtin_trap();

  korva::manager::FoundNames found;
  int error = 0;
  {
    korva::PathIndexFile file(files, "C:\\PCB\\DLPATH.IDX");
    error = file.readable() ? found.addIndexFile(file) : file.error();
  }
  // A file shorter than its header cannot be read; any other can.
  if (error != 0 && !(error == 62 && index.size() < 128)) __builtin_trap();
  found.contains(name);
  if (disk.openHandleCount() != 0) __builtin_trap();
  return 0;
}
