// The host's lists the disk checks read, and BLOCK.DAT: a path index file,
// the node's flagged list, file-security lines and the blocked names. The
// input is a file name to look up, then the index, the flagged list and the
// text the security lines and blocked names are read from.
#include <cstdint>
#include <string>

#include "common/blocked_names.h"
#include "door/profile/file_security_list.h"
#include "door/profile/flagged_list.h"
#include "door/profile/path_index_file.h"
#include "fuzz_input.h"
#include "support/memory_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korva::fuzz::FuzzInput in(data, size);
  const std::string name = in.text(14);
  const std::string index = in.part();
  const std::string flagged = in.part();
  const std::string text = in.rest();

  korva::test::MemoryFiles disk;
  disk.addFile("C:\\PCB\\DLPATH.IDX", index);
  disk.addFile("C:\\PCB\\FLIST.1", flagged);
  korva::FileServices files(disk);
  const std::string path = korva::door::lookUpPathIndex(files, "C:\\PCB\\DLPATH.IDX", name);
  // A path comes out of one 64-byte slot of the file.
  if (path.size() > 64) __builtin_trap();
  korva::door::isInFlaggedList(files, "C:\\PCB\\FLIST.1", name);
  if (disk.openHandleCount() != 0) __builtin_trap();

  size_t start = 0;
  for (int line = 0; line < 64 && start < text.size(); ++line) {
    size_t end = text.find('\r', start);
    if (end == std::string::npos) end = text.size();
    const korva::door::FileSecurityLine security =
        korva::door::parseFileSecurityLine(text.substr(start, end - start));
    security.appliesTo("C:\\FILES\\", name);
    security.accessKind();
    start = end + 1;
  }
  if (korva::parseBlockPatterns(text).size() > 100) __builtin_trap();
  return 0;
}
